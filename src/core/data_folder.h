#pragma once
// The folder of the program's own files: <documents>/RadAzIruzor/apps/varnel. Empty when unusable.
#include <string>

// The user-interface side: documents folder, else the home folder.
std::string GetAppDataDir(bool create);
// The API client side: the documents folder only.
std::string GetClientDataDir(bool create);
