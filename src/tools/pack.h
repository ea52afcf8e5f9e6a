// Packing the source art into the resource archive, and back.
#pragma once

#include <string>

// Packs every resource of assetsDir (indexed PNGs named by resource name, the
// text palette and the font sheet) into an archive at outFile. 0 on success;
// on failure error says what is wrong and no output file is left behind.
// requireComplete insists on exactly the editor's 114 resources; without it
// whatever is there is packed (for small test sets).
int packAssets(const std::string& assetsDir, const std::string& outFile, std::string& error,
               bool requireComplete = true);
// Writes every resource of an archive back out as source art into outDir.
int unpackArchive(const std::string& archiveFile, const std::string& outDir, std::string& error);
