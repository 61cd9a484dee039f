// Data files the tests read, kept once each: the kit's sample manifest is the one under
// examples/, so a test always sees what a user who tries the sample sees.
#pragma once

#include <string>

// The bytes of a file of the source tree, by its path from the project folder; fails the
// calling test when the file cannot be read.
std::string SourceFile(const std::string& relativePath);

// The sample product's manifest, examples/tidemark-notes/Uninstallerpathtn.ini, as stored
// (CR LF line ends).
const std::string& ExampleManifest();

// Its first `count` lines, each with its CR LF.
std::string ExampleManifestLines(int count);
