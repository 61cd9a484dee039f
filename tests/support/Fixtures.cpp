/*
 * Reads files of the source tree for tests, rooted at VANTREL_SOURCE_DIR. The sample manifest is
 * read once per process and cut into leading lines on request.
 */
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

std::string SourceFile(const std::string& relativePath)
{
    const std::filesystem::path path = std::filesystem::path(VANTREL_SOURCE_DIR) / relativePath;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string& ExampleManifest()
{
    // This is read on the first call only, and later calls return the same string.
    static const std::string text = SourceFile("examples/tidemark-notes/Uninstallerpathtn.ini");
    return text;
}

std::string ExampleManifestLines(int count)
{
    const std::string& text = ExampleManifest();
    std::string::size_type end = 0;
    // Each pass moves end past the next CR LF. For "a\r\nb\r\nc" and count 2, end becomes 3 then
    // 6, giving "a\r\nb\r\n". With fewer lines than count, end becomes npos and the whole text is
    // returned; count ≤ 0 gives an empty string.
    for (int i = 0; i < count && end != std::string::npos; ++i) {
        end = text.find("\r\n", end);
        if (end != std::string::npos) {
            end += 2;
        }
    }
    return text.substr(0, end);
}
