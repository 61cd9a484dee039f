// vantrel-resgen: draws the programs' icons and the wizard's banner, so that anyone can see
// how the images were made, and writes them as files and as C++ sources for embedding.
//
//   vantrel-resgen icon   --colour RRGGBB --glyph bin|arrow [--sizes 16,24,32,48,256]
//                         [--out FILE.ico] [--cpp FILE.cpp --symbol NAME]
//   vantrel-resgen banner --colour RRGGBB --glyph bin|arrow
//                         [--out FILE.bmp] [--cpp FILE.cpp --symbol NAME]
#include "BannerArt.h"
#include "IconArt.h"
#include "ImageFiles.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace resgen;

// Every failure of this tool exits with status 2 after one prefixed line on stderr.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "vantrel-resgen: %s\n", message.c_str());
    return 2;
}

bool WriteFile(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream state reflects both opening and writing, so either failing returns false.
    return static_cast<bool>(out);
}

std::vector<int> ParseSizes(const std::string& text)
{
    std::vector<int> sizes;
    std::size_t at = 0;
    // The loop also runs when `at` equals the size, so a trailing comma yields an empty piece that
    // fails; "16,24" reads 16 up to index 2, then 24 up to 5, and stops at 6.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        int value = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + comma, value);
        if (error != std::errc() || end != text.data() + comma || value < 1 || value > 256) {
            // Any bad piece discards the whole list; the caller reads an empty list as the error,
            // which an empty string also produces.
            return {};
        }
        sizes.push_back(value);
        at = comma + 1;
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return Fail("usage: vantrel-resgen icon|banner --colour RRGGBB --glyph NAME [options]");
    }
    const std::string kind = argv[1];
    // --sizes is preset so it may be left out; a later value for the same option replaces an
    // earlier one.
    std::map<std::string, std::string> options{{"--sizes", "16,24,32,48,256"}};
    for (int i = 2; i + 1 < argc; i += 2) {
        options[argv[i]] = argv[i + 1];
    }
    // The pairing loop drops a trailing option without a value; this catches it, e.g. "icon
    // --colour" gives argc 3.
    if ((argc - 2) % 2 != 0) {
        return Fail("every option takes a value");
    }
    // An absent option reads as an empty string and fails here; colour and glyph are checked
    // before the kind, for both kinds.
    const auto colour = ColourFromHex(options["--colour"]);
    if (!colour) {
        return Fail("--colour needs six hex digits, RRGGBB");
    }
    const auto glyph = GlyphFromName(options["--glyph"]);
    if (!glyph) {
        return Fail("--glyph is one of: bin, arrow");
    }

    Bytes bytes;
    if (kind == "icon") {
        const std::vector<int> sizes = ParseSizes(options["--sizes"]);
        if (sizes.empty()) {
            return Fail("--sizes is a comma-separated list of sizes from 1 to 256");
        }
        std::vector<Canvas> images;
        for (int size : sizes) {
            images.push_back(DrawIcon(size, *colour, *glyph));
        }
        bytes = EncodeIcon(images);
    } else if (kind == "banner") {
        bytes = EncodeBitmap(DrawBanner(*colour, *glyph));
    } else {
        return Fail("unknown image kind '" + kind + "'; use icon or banner");
    }

    // With neither --out nor --cpp the image is drawn, nothing is written, and the status is 0.
    if (!options["--out"].empty() && !WriteFile(options["--out"], bytes.data(), bytes.size())) {
        return Fail("cannot write " + options["--out"]);
    }
    if (!options["--cpp"].empty()) {
        if (options["--symbol"].empty()) {
            return Fail("--cpp needs --symbol");
        }
        // Records the options that produced the bytes in the generated source.
        const std::string origin = kind + " --colour " + options["--colour"] + " --glyph " + options["--glyph"];
        const std::string source = EmbedAsCpp(bytes, options["--symbol"], origin);
        if (!WriteFile(options["--cpp"], source.data(), source.size())) {
            return Fail("cannot write " + options["--cpp"]);
        }
    }
    return 0;
}
