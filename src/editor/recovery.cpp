#include "editor/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices/keyboard.h"
#include "devices/platform.h"
#include "dialogs/dialogs.h"
#include "editor/closing.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "editor/panelnote.h"
#include "editor/recoverylist.h"
#include "editor/shortcuts.h"
#include "mission/missionfile.h"

const char* const QuestionQuitUnkept = "YOUR WORK COULD NOT BE KEPT. QUIT ANYWAY?";

namespace {

constexpr size_t PathRoom = 4096;

bool keeping = false;  // from recoveryStart to the end of the run
char directory[PathRoom];
char stateFolder[PathRoom];

// The file this run holds: claimed by an exclusive create, known by its
// identity on disk, its .INF open and locked.
struct Claim {
    bool held = false;
    bool inStateFolder = false;
    char path[PathRoom + 16] = "";
    char info[PathRoom + 16] = "";
    int infoFd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {};
};
Claim claim;
bool written = false;      // this run's file holds a copy of the work
bool failureSaid = false;  // a failed refresh was told; told again only after a success
bool unkept = false;       // the last try to keep the work found no place for it
bool stateNoteDue = false; // the work just went to the state folder: the window says so
bool checked = false;      // a refresh was considered since the changes began
uint32_t checkedAt = 0;

// An adopted copy: its first save under the mission's own name asks first.
bool adopted = false;
char adoptedName[20] = "";
time_t adoptedCopyTime = 0;

// The mission is imaged from a copy: a save's normalising (walls, target
// flags) must not change the mission in memory, or it would count as an edit.
Mission copy;
uint8_t image[MissionFileCapacity + 1];
size_t imageSize = 0;
uint8_t onDisk[MissionFileCapacity + 1];  // what this run's file holds
size_t onDiskSize = 0;
char missionPath[PathRoom + sizeof missionFileName + 1];  // what the .INF names, taken with the image
char avoidName[sizeof missionFileName];  // the mission's own file name, never claimed

// The refresh's writer thread works on the above and sets these; the main
// thread touches them only while no writer runs.
pthread_t writer;
bool writerStarted = false;
std::atomic<bool> writerBusy{false};
bool writerResult = false;
int writerError = 0;

bool sameIdentity(const struct stat& s) {
    return s.st_dev == claim.device && s.st_ino == claim.inode && s.st_size == claim.size &&
           s.st_mtim.tv_sec == claim.modified.tv_sec && s.st_mtim.tv_nsec == claim.modified.tv_nsec;
}

// The file at the claimed path is still the one this run wrote: a designer's
// save under that name, or anyone else's file, is never touched.
bool stillOurs() {
    struct stat s;
    return claim.held && lstat(claim.path, &s) == 0 && S_ISREG(s.st_mode) && sameIdentity(s);
}

bool noteIdentity() {
    struct stat s;
    if (lstat(claim.path, &s) != 0) return false;
    claim.device = s.st_dev;
    claim.inode = s.st_ino;
    claim.size = s.st_size;
    claim.modified = s.st_mtim;
    return true;
}

void writeInfo() {
    if (claim.infoFd < 0) return;
    char when[32];
    const time_t now = std::time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    char text[2 * PathRoom + 96];
    const int n = std::snprintf(text, sizeof text, "%s\n%s\n%s\n", missionPath, directory, when);
    if (n <= 0) return;
    if (ftruncate(claim.infoFd, 0) == 0 && pwrite(claim.infoFd, text, size_t(n), 0) == n) fsync(claim.infoFd);
}

// Lets go of the claim: the .INF goes (it is this run's), the file itself
// only when it is still the one this run wrote.
void release(bool removeFile) {
    if (!claim.held) return;
    if (removeFile && stillOurs()) unlink(claim.path);
    if (claim.infoFd >= 0) {
        unlink(claim.info);
        close(claim.infoFd);  // the lock goes with it
    }
    claim = Claim();
    written = false;
    onDiskSize = 0;
}

bool isMissionsOwnName(const char* folder, const char* name) {
    return avoidName[0] && std::strcmp(folder, directory) == 0 && strcasecmp(name, avoidName) == 0;
}

// Claims the first free name in folder and writes the image there. False with
// errno set when the folder cannot take it (or every name is taken).
bool claimAndWrite(const char* folder, bool inStateFolder) {
    for (int n = 0; n < RecoveryNameCount; n++) {
        char name[13];
        recoveryNameOf(n, name);
        if (isMissionsOwnName(folder, name)) continue;
        Claim c;
        std::snprintf(c.path, sizeof c.path, "%s/%s", folder, name);
        const int fd = open(c.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;  // the folder itself refuses
        }
        close(fd);
        recoveryInfoPathOf(c.path, c.info, sizeof c.info);
        c.infoFd = open(c.info, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (c.infoFd >= 0 && flock(c.infoFd, LOCK_EX | LOCK_NB) != 0) {
            // Another run is claiming this very name right now.
            close(c.infoFd);
            unlink(c.path);
            continue;
        }
        c.held = true;
        c.inStateFolder = inStateFolder;
        claim = c;
        if (!noteIdentity() || replaceFileSafely(claim.path, image, imageSize) != MissionOk || !noteIdentity()) {
            const int error = errno;
            release(true);
            errno = error;
            return false;
        }
        return true;
    }
    errno = EEXIST;
    return false;
}

bool makeStateFolder() {
    const char* folder = recoveryStateFolder();
    if (!folder[0]) return false;
    // Each missing level in turn, as mkdir -p would.
    char partial[PathRoom];
    std::snprintf(partial, sizeof partial, "%s", folder);
    for (char* p = partial + 1; *p; p++) {
        if (*p != '/') continue;
        *p = 0;
        mkdir(partial, 0700);
        *p = '/';
    }
    return mkdir(partial, 0700) == 0 || errno == EEXIST;
}

// Puts the image on disk: into the file this run holds while it is still
// its own, else under a newly claimed name in the working directory, else in
// the state folder. Runs on the writer thread or at the way out.
bool keepImage() {
    if (claim.held && !stillOurs()) release(false);  // someone else's file now: left alone
    if (claim.held) {
        if (replaceFileSafely(claim.path, image, imageSize) == MissionOk && noteIdentity()) {
            writeInfo();
            return true;
        }
        if (claim.inStateFolder) return false;
    }
    // The working directory first, unless it already failed this run.
    const int error = errno;
    Claim previous = claim;
    claim = Claim();
    bool ok = !previous.held && claimAndWrite(directory, false);
    if (!ok) {
        const int firstError = previous.held ? error : errno;
        const bool stateReady = makeStateFolder();
        ok = stateReady && claimAndWrite(recoveryStateFolder(), true);
        if (!ok) errno = stateReady ? errno : firstError;
    }
    if (ok) {
        writeInfo();
        if (previous.held) {  // the older copy gives way to the newer one
            const Claim newer = claim;
            claim = previous;
            release(true);
            claim = newer;
        }
        return true;
    }
    const int why = errno;
    claim = previous;  // an older copy is better than none
    errno = why;
    return false;
}

void setMissionPath() {
    if (std::strcmp(missionFileName, UnnamedMissionFile) == 0) {
        std::strcpy(missionPath, "UNTITLED");
        avoidName[0] = 0;
        return;
    }
    char cwd[PathRoom];
    if (!getcwd(cwd, sizeof cwd)) std::strcpy(cwd, ".");
    std::snprintf(missionPath, sizeof missionPath, "%s/%s", cwd, missionFileName);
    // The mission's own file lies in the working directory only while the
    // run still works there.
    if (std::strcmp(cwd, directory) == 0)
        std::snprintf(avoidName, sizeof avoidName, "%s", missionFileName);
    else
        avoidName[0] = 0;
}

bool makeImage() {
    std::memcpy(&copy, &mission, sizeof copy);
    if (!missionFitsFile(copy)) return false;
    imageSize = missionFileImage(copy, image, sizeof image);
    setMissionPath();
    return imageSize <= MissionFileCapacity;
}

void sayWriteFailed(int error) {
    const char* where = claim.path[0] ? claim.path : directory;
    std::fprintf(stderr, "Unsaved changes could not be written to %s: %s\n", where, std::strerror(error));
}

void wrote() {
    if (claim.inStateFolder && !written) stateNoteDue = true;
    written = true;
    unkept = false;
    std::memcpy(onDisk, image, imageSize);
    onDiskSize = imageSize;
    failureSaid = false;
}

void* writeImage(void*) {
    writerResult = keepImage();
    writerError = errno;
    writerBusy = false;
    return nullptr;
}

void tellStateFolder() {
    if (!stateNoteDue) return;
    stateNoteDue = false;
    char note[sizeof claim.path + 96];
    std::snprintf(note, sizeof note, "THIS FOLDER COULD NOT TAKE THE RECOVERY FILE. YOUR WORK IS KEPT IN %s", claim.path);
    showPanelNoteUntilClick(note);
}

void takeRefreshResult() {
    if (writerResult) {
        wrote();
        tellStateFolder();
    } else {
        unkept = !written;
        if (!failureSaid) {
            sayWriteFailed(writerError);
            failureSaid = true;
        }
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

// Saved under this run's recovery name, the file is the designer's own now:
// it is left alone, and the work is kept under another name.
void leaveOthersFiles() {
    if (claim.held && !stillOurs()) release(false);
}

// Keeps the work now, on the main thread; false when it could not be kept.
bool keepNow() {
    finishRefresh();
    if (!makeImage()) return false;
    if (written && imageSize == onDiskSize && std::memcmp(image, onDisk, imageSize) == 0 && stillOurs()) return true;
    if (keepImage()) {
        wrote();
        return true;
    }
    unkept = !written;
    return false;
}

bool isLeftoverName(const char* name) {
    // NAME.MAP.XXXXXX, as mkstemp fills the writer's pattern.
    const size_t length = std::strlen(name);
    if (length < 12) return false;
    const char* suffix = name + length - 11;
    if (strncasecmp(suffix, ".MAP.", 5) != 0) return false;
    for (int i = 5; i < 11; i++) {
        const char c = suffix[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

void recoveryNameOf(int n, char (&out)[13]) {
    if (n <= 0)
        std::snprintf(out, sizeof out, "RECOVER.MAP");
    else if (n < 10)
        std::snprintf(out, sizeof out, "RECOVER%d.MAP", n);
    else
        std::snprintf(out, sizeof out, "RECOV%d.MAP", n % 100);
}

void recoveryInfoPathOf(const char* mapPath, char* out, size_t size) {
    std::snprintf(out, size, "%s", mapPath);
    const size_t length = std::strlen(out);
    if (length >= 4) std::memcpy(out + length - 4, ".INF", 4);
}

const char* recoveryStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // The base directory rules: a relative XDG path is ignored.
    if (state && state[0] == '/')
        std::snprintf(stateFolder, sizeof stateFolder, "%s/mission-editor", state);
    else if (home && home[0])
        std::snprintf(stateFolder, sizeof stateFolder, "%s/.local/state/mission-editor", home);
    else
        stateFolder[0] = 0;
    return stateFolder;
}

int removeLeftoverTemporaryFiles(const char* folder, time_t now) {
    DIR* dir = opendir(folder);
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* e = readdir(dir)) {
        if (!isLeftoverName(e->d_name)) continue;
        struct stat s;
        if (fstatat(dirfd(dir), e->d_name, &s, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(s.st_mode)) continue;
        if (now - s.st_mtime <= 60) continue;  // a save under way
        if (unlinkat(dirfd(dir), e->d_name, 0) == 0) removed++;
    }
    closedir(dir);
    return removed;
}

void recoveryStart() {
    if (!getcwd(directory, sizeof directory)) std::strcpy(directory, ".");
    release(false);
    keeping = true;
    written = false;
    failureSaid = false;
    unkept = false;
    stateNoteDue = false;
    checked = false;
    adopted = false;
    onDiskSize = 0;
    addExitHook(110, recoveryOnExit);  // before the devices are put back
    const time_t now = std::time(nullptr);
    removeLeftoverTemporaryFiles(directory, now);
    if (recoveryStateFolder()[0]) removeLeftoverTemporaryFiles(stateFolder, now);
    offerFoundRecoveries(directory);
}

void recoveryPass() {
    if (!keeping || writerBusy) return;
    finishRefresh();
    leaveOthersFiles();
    if (!missionModified()) {
        if (claim.held) release(true);
        adopted = false;
        unkept = false;
        checked = false;  // the next change is kept at once
        return;
    }
    const uint32_t now = platform->biosTicks();
    if (checked && now - checkedAt < RecoveryRefreshTicks) return;
    checked = true;
    checkedAt = now;
    if (!makeImage()) {  // the way out says why
        unkept = true;
        return;
    }
    if (written && imageSize == onDiskSize && std::memcmp(image, onDisk, imageSize) == 0) return;
    startRefresh();
}

void recoveryOnExit() {
    if (!keeping) return;
    keeping = false;
    finishRefresh();
    leaveOthersFiles();
    if (!missionModified()) {
        release(true);
        return;
    }
    if (!makeImage()) {
        std::fprintf(stderr,
                     "Unsaved changes could not be kept: a mission of more than 255 units cannot be stored as a "
                     "file\n");
        return;
    }
    if (keepImage()) {
        wrote();
        std::fprintf(stderr, "Unsaved changes were kept in %s\n", claim.path);
    } else {
        sayWriteFailed(errno);
    }
    // The lock goes with the process; the .INF stays beside the copy.
    if (claim.infoFd >= 0) close(claim.infoFd);
    claim.infoFd = -1;
}

void recoveryStop() {
    finishRefresh();
    keeping = false;
    // As a process's end would: the copy and its .INF stay, unlocked.
    if (claim.infoFd >= 0) close(claim.infoFd);
    claim = Claim();
    written = false;
    onDiskSize = 0;
}

void recoveryDiscard() {
    finishRefresh();
    release(true);
    keeping = false;
}

const char* recoveryFilePath() { return claim.path; }

bool recoveryFileWritten() { return written; }

bool recoveryInStateFolder() { return claim.held && claim.inStateFolder; }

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

void escapeQuit() {
    if (closingEscapeHeld()) return;  // made up to cancel a dialog at a close, not the user's
    finishRefresh();
    // A copy on disk is brought up to date by the way out; without one, one
    // is tried now, so that a failure can still be told.
    if (keeping && missionModified() && !written && !keepNow() && !askQuestion(QuestionQuitUnkept)) {
        dropDialogInput();
        return;
    }
    quitRequested = true;
}

bool recoveryAdopt(const char* mapPath, const char* missionName, time_t copiedAt) {
    finishRefresh();
    Claim c;
    std::snprintf(c.path, sizeof c.path, "%s", mapPath);
    recoveryInfoPathOf(c.path, c.info, sizeof c.info);
    c.infoFd = open(c.info, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (c.infoFd < 0 || flock(c.infoFd, LOCK_EX | LOCK_NB) != 0) {
        if (c.infoFd >= 0) close(c.infoFd);
        return false;
    }
    release(true);
    c.held = true;
    const char* state = recoveryStateFolder();
    c.inStateFolder = state[0] && std::strncmp(mapPath, state, std::strlen(state)) == 0;
    claim = c;
    if (!noteIdentity()) {
        release(false);
        return false;
    }
    written = true;
    onDiskSize = 0;  // refreshed with the first change
    checked = false;
    adopted = missionName != nullptr && missionName[0] != 0;
    std::snprintf(adoptedName, sizeof adoptedName, "%s", adopted ? missionName : "");
    adoptedCopyTime = copiedAt;
    return true;
}

bool recoveryConfirmFirstSave(const char* fileName) {
    if (!adopted || std::strcmp(fileName, adoptedName) != 0) return true;
    struct stat s;
    if (stat(fileName, &s) != 0) return true;
    const bool newer = s.st_mtime > adoptedCopyTime;
    if (!askQuestion(newer ? "FILE EXISTS. REPLACE IT? IT CHANGED AFTER THIS COPY" : QuestionReplaceFile)) return false;
    adopted = false;
    return true;
}
