#include "editor/recovery.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "devices/keyboard.h"
#include "devices/platform.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "editor/shortcuts.h"
#include "mission/missionfile.h"

namespace {

bool keeping = false;  // from recoveryStart to the end of the run
char directory[4096];
char name[13];
char path[sizeof directory + sizeof name + 1];
bool written = false;          // this run's file is on disk
bool failureSaid = false;      // a failed refresh was told; told again only after a success
bool checked = false;          // a refresh was considered since the changes began
uint32_t checkedAt = 0;

// The mission is imaged from a copy: a save's normalising (walls, target
// flags) must not change the mission in memory, or it would count as an edit.
Mission copy;
uint8_t image[MissionFileCapacity + 1];
size_t imageSize = 0;
uint8_t onDisk[MissionFileCapacity + 1];  // what this run's file holds
size_t onDiskSize = 0;

// The refresh's writer thread reads image and sets these; the main thread
// touches them only while no writer runs.
pthread_t writer;
bool writerStarted = false;
std::atomic<bool> writerBusy{false};
uint8_t writerResult = MissionOk;
int writerError = 0;

bool exists(const char* file) { return access(file, F_OK) == 0; }

void setName(int n) {
    recoveryNameOf(n, name);
    std::snprintf(path, sizeof path, "%s/%s", directory, name);
}

// The first name no file has yet (the last name when every one is taken),
// never the name the mission itself is saved under.
void chooseName() {
    for (int n = 0; n < RecoveryNameCount; n++) {
        char candidate[13];
        recoveryNameOf(n, candidate);
        char file[sizeof path];
        std::snprintf(file, sizeof file, "%s/%s", directory, candidate);
        if (!exists(file) && std::strcmp(candidate, missionFileName) != 0) {
            setName(n);
            return;
        }
    }
    setName(RecoveryNameCount - 1);
}

bool makeImage() {
    std::memcpy(&copy, &mission, sizeof copy);
    if (!missionFitsFile(copy)) return false;
    imageSize = missionFileImage(copy, image, sizeof image);
    return imageSize <= MissionFileCapacity;
}

void sayWriteFailed(int error) {
    std::fprintf(stderr, "Unsaved changes could not be written to %s: %s\n", path, std::strerror(error));
}

void wrote() {
    written = true;
    std::memcpy(onDisk, image, imageSize);
    onDiskSize = imageSize;
    failureSaid = false;
}

void* writeImage(void*) {
    writerResult = replaceFileSafely(path, image, imageSize);
    writerError = errno;
    writerBusy = false;
    return nullptr;
}

void takeRefreshResult() {
    if (writerResult == MissionOk) {
        wrote();
    } else if (!failureSaid) {
        sayWriteFailed(writerError);
        failureSaid = true;
    }
}

// Waits for the writer, if one ran, and takes its result.
void finishRefresh() {
    if (!writerStarted) return;
    pthread_join(writer, nullptr);
    writerStarted = false;
    takeRefreshResult();
}

void startRefresh() {
    writerBusy = true;
    if (pthread_create(&writer, nullptr, writeImage, nullptr) == 0) {
        writerStarted = true;
        return;
    }
    // No thread to be had: the screen waits for this one write instead.
    writeImage(nullptr);
    takeRefreshResult();
}

void removeOwnFile() {
    if (written) unlink(path);
    written = false;
    onDiskSize = 0;
}

// Saved under this run's recovery name, the file is the designer's own now:
// it is left alone, and the work is kept under another name.
void leaveTheMissionsOwnFile() {
    if (std::strcmp(missionFileName, name) != 0) return;
    written = false;
    onDiskSize = 0;
    chooseName();
}

}  // namespace

void recoveryNameOf(int n, char (&out)[13]) {
    if (n <= 0)
        std::snprintf(out, sizeof out, "RECOVER.MAP");
    else
        std::snprintf(out, sizeof out, "RECOVER%d.MAP", n % 10);
}

void recoveryStart() {
    if (!getcwd(directory, sizeof directory)) std::strcpy(directory, ".");
    int found = 0;
    char first[13] = "";
    for (int n = 0; n < RecoveryNameCount; n++) {
        char candidate[13];
        recoveryNameOf(n, candidate);
        char file[sizeof path];
        std::snprintf(file, sizeof file, "%s/%s", directory, candidate);
        if (!exists(file)) continue;
        if (found++ == 0) std::memcpy(first, candidate, sizeof first);
    }
    chooseName();
    keeping = true;
    written = false;
    failureSaid = false;
    checked = false;
    onDiskSize = 0;
    addExitHook(110, recoveryOnExit);  // before the devices are put back
    if (found == 0) return;
    char text[64];
    if (found == 1)
        std::snprintf(text, sizeof text, "UNSAVED WORK FOUND: OPEN %s", first);
    else
        std::snprintf(text, sizeof text, "UNSAVED WORK FOUND: %s AND %d MORE", first, found - 1);
    showMessage(text);
    dropDialogInput();  // the key that closed the box is the box's
}

void recoveryPass() {
    if (!keeping || writerBusy) return;
    finishRefresh();
    leaveTheMissionsOwnFile();
    if (!missionModified()) {
        removeOwnFile();
        checked = false;  // the next change is kept at once
        return;
    }
    const uint32_t now = platform->biosTicks();
    if (checked && now - checkedAt < RecoveryRefreshTicks) return;
    checked = true;
    checkedAt = now;
    if (!makeImage()) return;  // the way out says why
    if (written && imageSize == onDiskSize && std::memcmp(image, onDisk, imageSize) == 0) return;
    startRefresh();
}

void recoveryOnExit() {
    if (!keeping) return;
    keeping = false;
    finishRefresh();
    leaveTheMissionsOwnFile();
    if (!missionModified()) {
        removeOwnFile();
        return;
    }
    if (!makeImage()) {
        std::fprintf(stderr,
                     "Unsaved changes could not be kept: a mission of more than 255 units cannot be stored as a "
                     "file\n");
        return;
    }
    if (replaceFileSafely(path, image, imageSize) == MissionOk) {
        wrote();
        std::fprintf(stderr, "Unsaved changes were kept in %s\n", path);
    } else {
        sayWriteFailed(errno);
    }
}

void recoveryStop() {
    finishRefresh();
    keeping = false;
}

const char* recoveryFilePath() { return path; }

bool recoveryFileWritten() { return written; }

void recoveryWaitForRefresh() { finishRefresh(); }

int recoveryMsUntilDue() {
    if (!keeping || !missionModified()) return -1;
    int ms = 0;
    if (checked) {
        const uint32_t since = platform->biosTicks() - checkedAt;
        // BIOS ticks are 10,000,000 / 182,065 ms long; rounded up, so the
        // wake finds the refresh due.
        if (since < RecoveryRefreshTicks)
            ms = static_cast<int>((uint64_t{RecoveryRefreshTicks - since} * 10000000 + 182064) / 182065);
    }
    // A write under way takes milliseconds; one that stalls (a slow disk)
    // while the next is due is looked at once a second, not in a busy loop.
    if (writerBusy && ms < 1000) ms = 1000;
    return ms;
}
