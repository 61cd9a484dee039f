// The resource script a table becomes, compiled by the Windows resource compiler of the cross
// toolchain: texts of any bytes come out as the table has them, and a version the script
// cannot hold is refused rather than written wrong.
#include "ResourceScript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

std::uint32_t Read32(const Bytes& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t Read16(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The strings of a compiled resource file (.res), by id. Each string-table resource holds the
// 16 strings of one block, each as a length and that many UTF-16 units; the texts here are
// Latin-1, so each unit is one byte of the text.
std::map<int, std::string> StringsOf(const Bytes& res)
{
    std::map<int, std::string> strings;
    for (std::size_t at = 0; at + 8 <= res.size();) {
        const std::uint32_t dataSize = Read32(res, at);
        const std::uint32_t headerSize = Read32(res, at + 4);
        // Type and name as numbers: 0xFFFF then the number.
        const bool bNumbered = Read16(res, at + 8) == 0xFFFF && Read16(res, at + 12) == 0xFFFF;
        if (bNumbered && Read16(res, at + 10) == 6) {
            const int block = Read16(res, at + 14) - 1;
            std::size_t p = at + headerSize;
            for (int i = 0; i < 16; ++i) {
                const std::uint16_t length = Read16(res, p);
                p += 2;
                std::string text;
                for (std::uint16_t k = 0; k < length; ++k, p += 2) {
                    text += static_cast<char>(Read16(res, p));
                }
                if (length > 0) {
                    strings[block * 16 + i] = text;
                }
            }
        }
        at += (headerSize + dataSize + 3) & ~std::size_t(3);
    }
    return strings;
}

class CompiledScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("rcgen-test-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The table's script written and compiled; the compiled file's bytes.
    Bytes Compile(const rcgen::ResourceSet& table)
    {
        rcgen::WriteResourceScript(rcgen::MakeResourceScript(table, "Fixture"), m_folder, "Fixture");
        const fs::path res = m_folder / "Fixture.res";
        const std::string command = "x86_64-w64-mingw32-windres --include-dir=" + m_folder.string() + " --input=" +
                                    (m_folder / "Fixture.rc").string() + " --output-format=res --output=" + res.string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(res, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_folder;
};

TEST_F(CompiledScript, TextsOfAnyBytesComeOutAsTheTableHasThem)
{
    const std::map<int, std::string> texts = {
        {101, "&About Vantrel..."},
        {102, "Say \"hi\" twice: \"\""},
        {103, "C:\\Program Files\\Tool\\"},
        {104, "two\nlines\tand a tab"},
        {105, "caf\xE9 \xA9"},
        {120, "// not a comment /* nor this */"},
    };
    rcgen::ResourceSet table;
    table.strings = texts;

    EXPECT_EQ(StringsOf(Compile(table)), texts);
}

// The files the script names are written beside it, with the table's bytes.
TEST_F(CompiledScript, ImageAndManifestFilesHoldTheTablesBytes)
{
    rcgen::ResourceSet table;
    table.icons[128] = {0, 0, 1, 0, 0, 0};
    table.bitmaps[129] = {'B', 'M', 1, 2, 3};
    table.manifest = "<assembly/>";
    const rcgen::ResourceScript script = rcgen::MakeResourceScript(table, "Fixture");
    rcgen::WriteResourceScript(script, m_folder, "Fixture");

    ASSERT_EQ(script.files.size(), 3u);
    for (const auto& [name, bytes] : script.files) {
        EXPECT_NE(script.text.find('"' + name + '"'), std::string::npos) << name;
        std::ifstream in(m_folder / name, std::ios::binary);
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), bytes) << name;
    }
}

TEST(VersionNumbers, TakeFourNumbersOfSixteenBitsAndRefuseTheRest)
{
    const std::pair<const char*, const char*> accepted[] = {
        {"4.6.0.1", "4,6,0,1"}, {"4.6", "4,6,0,0"}, {"65535.0.0.65535", "65535,0,0,65535"}};
    for (const auto& [dotted, numbers] : accepted) {
        EXPECT_EQ(rcgen::VersionNumbers(dotted), numbers) << dotted;
    }
    for (const char* dotted : {"4.6.x.1", "4..0.1", "65536.0.0.0", "-1.0.0.0", "4.6.0.1 beta", "1.2.3.4.5"}) {
        EXPECT_THROW(rcgen::VersionNumbers(dotted), std::invalid_argument) << dotted;
    }
}

}  // namespace
