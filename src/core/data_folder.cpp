/*
 * Places the program's data folder below a base folder and creates it on request; an empty result
 * means there was no base or creation failed. Only GetAppDataDir falls back to the home folder.
 */
#include "core/data_folder.h"

#include "platform/paths.h"

namespace {
std::string DataDirBelow(const std::string& documents, bool create) {
    if (documents.empty()) return {};
    std::string path = documents + "/RadAzIruzor/apps/varnel";
    if (create && !MakeDirs(path)) return {};
    return path;
}
}  // namespace

std::string GetAppDataDir(bool create) {
    std::string base = GetDocumentsDir();
    if (base.empty()) base = GetHomeDir();
    return DataDirBelow(base, create);
}

std::string GetClientDataDir(bool create) { return DataDirBelow(GetDocumentsDir(), create); }
