/*
 * Builds the title from the file name and the history's modified flag, and passes it to the
 * platform only when it differs from the last one passed, kept in shown.
 */
#include "editor/title.h"

#include <cstdio>
#include <cstring>

#include "devices/platform.h"
#include "editor/editor.h"
#include "editor/history.h"

namespace {

char shown[320];  // the longest file name and the rest

}  // namespace

void windowTitleText(char* out, size_t size) {
    const bool named = std::strcmp(missionFileName, UnnamedMissionFile) != 0;
    std::snprintf(out, size, "%s%s - Mission editor", missionModified() ? "*" : "",
                  named ? missionFileName : "Untitled");
}

void updateWindowTitle(bool force) {
    char title[sizeof shown];
    windowTitleText(title, sizeof title);
    if (!force && std::strcmp(title, shown) == 0) return;
    std::memcpy(shown, title, sizeof shown);
    platform->setTitle(title);
}
