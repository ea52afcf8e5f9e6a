// mission-tool: the editor's companion on the command line. It checks,
// inspects, renders and converts mission files with the editor's own reader,
// writer, sprites and palette, and packs the editor's art into its archive.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <sys/stat.h>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "devices/platform.h"
#include "mission/doctor.h"
#include "mission/area.h"
#include "mission/missionfile.h"
#include "resources/archive.h"
#include "resources/datafind.h"
#include "tools/mission_json.h"
#include "tools/missiondiff.h"
#include "tools/pack.h"
#include "tools/render.h"
#include "tools/tiled_map.h"
#include "tools/tool_io.h"

namespace {

// Joined with MISSION_EDITOR_VERSION at compile time; --version prints this text as it stands.
const char* const Version = "mission-tool " MISSION_EDITOR_VERSION;

// Tables of names carry trailing blanks for the editor's own layout.
std::string trimmed(const char* name) {
    // Trailing blanks go first, then leading ones, so "  TANK  " becomes "TANK"; a name of blanks
    // only comes back as "(blank)", so no printed name is ever empty.
    std::string s = name;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s.empty() ? "(blank)" : s;
}

// Searches the code table in order and names the first matching kind; a code that no kind has
// keeps its number, so 200 prints as "UNKNOWN TYPE 200".
std::string objectKindName(uint8_t type) {
    for (int i = 0; i < ObjectKinds; i++)
        if (objectTypeCodes[i] == type) return trimmed(objectNames[i]);
    return "UNKNOWN TYPE " + std::to_string(type);
}

std::string cell(int x, int y) { return personCell(x, y); }

// Reads into a static Mission, one object reused by each call and kept off the stack, then prints
// one block per part of the mission in a fixed order.
int runInfo(const std::string& file) {
    static Mission m;
    std::string error;
    if (!readMissionFile(file, m, error)) {
        reportError(file, error);
        return ExitInvalid;
    }
    std::printf("%s\n", file.c_str());
    std::printf("size: %d x %d cells\n", m.width, m.height);
    // The stored limit counts tens of seconds: a limit of 30 prints as 300 seconds.
    std::printf("time limit: %d (%d seconds), derived time limit: %d\n", m.timeLimit, m.timeLimit * 10,
                m.derivedTimeLimit);
    // The briefing bytes go through briefingToUtf8 and then out as a JSON string, so quotes and
    // control characters print escaped and the line's ends stay visible.
    std::printf("briefing line 1: %s\n", nlohmann::json(briefingToUtf8(m.briefingLine1)).dump().c_str());
    std::printf("briefing line 2: %s\n", nlohmann::json(briefingToUtf8(m.briefingLine2)).dump().c_str());

    std::printf("routes: %d\n", m.routeCount);
    // Routes are numbered from 1 here, and the point count takes a plural "s" unless it is exactly
    // one.
    for (int r = 0; r < m.routeCount; r++)
        std::printf("  route %d: %d point%s\n", r + 1, m.routes[r].pointCount, m.routes[r].pointCount == 1 ? "" : "s");

    // Counts by kind, in the order of the editor's objects list; unknown codes last.
    for (bool units : {true, false}) {
        // Keyed by list position so the map's ascending order is the editor's list order; an
        // unlisted code is keyed 1000 plus the code (type 200 becomes 1200), which sorts after the
        // listed kinds as long as there are fewer than 1000 of them.
        std::map<int, int> byKind;
        int total = 0;
        for (int i = 0; i < m.objectCount; i++) {
            if (isUnit(m.objects[i].type) != units) continue;
            int order = 1000 + m.objects[i].type;
            // No break: if a code appeared twice in the table, its last position would decide the
            // order.
            for (int k = 0; k < ObjectKinds; k++)
                if (objectTypeCodes[k] == m.objects[i].type) order = k;
            byKind[order]++;
            total++;
        }
        std::printf("%s: %d\n", units ? "units" : "items", total);
        for (const auto& [order, count] : byKind) {
            // Undoes the key: 1000 and up gives back the raw code (1200 gives 200), anything lower
            // is a position in the code table.
            const uint8_t type = order >= 1000 ? uint8_t(order - 1000) : objectTypeCodes[order];
            std::printf("  %d %s\n", count, objectKindName(type).c_str());
        }
    }

    std::printf("targets: %d\n", m.targetCount);
    for (int t = 0; t < m.targetCount; t++) {
        const Target& target = m.targets[t];
        // The % 3 keeps the index of the two name tables among 0, 1 and 2 for a non-negative kind,
        // so a kind out of range still prints a name.
        std::printf("  target %d: %s (button %s) ", t + 1, targetKindNames[target.kind % 3],
                    targetKindButtons[target.kind % 3]);
        if (target.kind == TargetGo) {
            // A GO target packs its cell into the reference: column in the high byte, row in the
            // low byte, so 0x0A05 is column 10, row 5.
            const uint16_t reference = uint16_t(target.reference);
            std::printf("cell %s, flag %d\n", cell(reference >> 8, reference & 0xFF).c_str(), target.flag);
        } else if (target.reference >= 0 && target.reference < m.objectCount) {
            const ObjectEntry& o = m.objects[target.reference];
            std::printf("object %d, %s at %s, flag %d\n", target.reference, objectKindName(o.type).c_str(),
                        cell(o.x, o.y).c_str(), target.flag);
        } else {
            std::printf("object %d, which does not exist, flag %d\n", target.reference, target.flag);
        }
    }
    return ExitOk;
}

// The doctor's problems of one file: "FILE: error: TEXT" lines, or JSON.
void printProblems(const std::string& file, const ProblemList& problems, nlohmann::json* json) {
    // With a JSON array given, one entry per file is appended and nothing is printed; the caller
    // prints the whole array at the end.
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < problems.count; i++) {
            const MissionProblem& p = problems.items[i];
            nlohmann::json item = {{"severity", p.severity == ProblemError ? "error" : "warning"},
                                   {"rule", problemRuleNames[p.rule]},
                                   {"text", p.text}};
            // Zero-based, as every index of the JSON.
            if (p.column >= 0) item["cell"] = {{"column", p.column}, {"row", p.row}};
            if (p.route >= 0) item["route"] = p.route;
            if (p.target >= 0) item["target"] = p.target;
            list.push_back(item);
        }
        // errors and warnings are the doctor's counts, printed beside the problem list itself.
        json->push_back({{"file", file},
                         {"errors", problems.errors},
                         {"warnings", problems.warnings},
                         {"problems", list}});
        return;
    }
    // Only the first count items are stored; total counts every problem found.
    for (int i = 0; i < problems.count; i++)
        std::printf("%s: %s: %s\n", file.c_str(), problems.items[i].severity == ProblemError ? "error" : "warning",
                    problems.items[i].text);
    // With 120 problems found and 100 stored, the last line reads "and 20 more problems".
    if (problems.total > problems.count)
        std::printf("%s: and %d more problems\n", file.c_str(), problems.total - problems.count);
    // "ok" appears only when nothing was found at all, not when the stored list merely came out
    // empty.
    if (problems.total == 0) std::printf("%s: ok\n", file.c_str());
}

int runCheck(const std::vector<std::string>& files, bool strict, bool asJson) {
    // Both statics are refilled for each file, by readMissionFile and by checkMission, so nothing
    // carries over from one file to the next.
    static Mission m;
    static ProblemList problems;
    nlohmann::json json = nlohmann::json::array();
    int status = ExitOk;
    for (const std::string& file : files) {
        std::string error;
        // readMissionFile counts the bytes left over after the mission into this.
        size_t trailing = 0;
        if (!readMissionFile(file, m, error, &trailing)) {
            reportError(file, error);
            // An unreadable file still gets an entry, so the JSON names every file given on the
            // command line.
            if (asJson) json.push_back({{"file", file}, {"unreadable", error}});
            status = ExitInvalid;
            continue;
        }
        // Leftover bytes are only a warning: the status does not change.
        if (trailing > 0)
            reportWarning(file, std::to_string(trailing) + " bytes after the end of the mission are ignored");
        // Without --strict, reading the file is the whole check.
        if (!strict) {
            std::printf("%s: ok\n", file.c_str());
            continue;
        }
        checkMission(m, problems);
        printProblems(file, problems, asJson ? &json : nullptr);
        // Warnings alone never change the status; one file with an error makes the whole run exit
        // 1.
        if (problems.errors > 0) status = ExitInvalid;
    }
    // A file name need not be UTF-8: its faulty bytes show as replacement characters.
    if (asJson) std::printf("%s\n", json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return status;
}

// The resource archive named, or the one found, with the map sprites and palette loaded.
bool loadArchive(const std::string& named, uint8_t palette[768]) {
    // With no name given, the archive is searched for from the program's own directory, and tried
    // collects the places searched for the message.
    std::string archive = named, tried, error;
    if (archive.empty() && !findArchive(executableDirectory(), archive, tried)) {
        reportError(ArchiveFileName, "not found; looked in " + tried);
        return false;
    }
    // The archive must be set before the sprites and palette are loaded, since loadRenderResources
    // is given no file name of its own.
    setResourceFile(archive.c_str());
    if (!loadRenderResources(palette, error)) {
        reportError(archive, error);
        return false;
    }
    return true;
}

// The same file by another name (a link, a path through ".."), or not.
bool sameFile(const std::string& a, const std::string& b) {
    // Compares device and inode, so a link or a path through ".." to the same file matches; if
    // either stat fails, as for an output that does not exist yet, the answer is false.
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Writes the global mission to file through the editor's own save, the
// editor's reader taking it back before it replaces the output (as import does).
bool writeMission(const std::string& file, std::string& error) {
    // The temporary file sits beside the output, and the output is touched only by commitTemp
    // after both checks below pass.
    std::string temp;
    if (!makeTempBeside(file, temp, error)) return false;
    // saveMission takes only a path: it writes the global mission, which the caller must have
    // filled.
    const uint8_t saved = saveMission(temp.c_str());
    if (saved != MissionOk) {
        // errno is saved at once, before discardTemp can overwrite it.
        const int saveErrno = errno;
        discardTemp(temp);
        // MissionMalformed means the mission does not fit the file format; any other failure is
        // named by the system's error text.
        error = saved == MissionMalformed ? std::string("cannot write the mission: the file cannot hold it")
                                          : std::string("cannot write the mission: ") + std::strerror(saveErrno);
        return false;
    }
    // The mission read back is not compared with anything; reading it without error is the whole
    // check.
    static Mission check;
    if (!readMissionFile(temp, check, error)) {
        discardTemp(temp);
        error = "the written mission does not read back: " + error;
        return false;
    }
    return commitTemp(temp, file, error);
}

int runFix(const std::string& in, const std::string& out) {
    // Refused only when both paths name one existing file; an output that does not exist yet never
    // matches.
    if (sameFile(in, out)) {
        reportError(out, "is the input itself; fix leaves the input as it was, so name another file");
        return ExitUsage;
    }
    std::string error;
    // Reads into the global mission, the one fixMission mends and writeMission saves through
    // saveMission.
    if (!readMissionFile(in, mission, error)) {
        reportError(in, error);
        return ExitInvalid;
    }
    // The lambda below captures nothing, so that it can be passed as a plain function pointer; the
    // file name reaches it through this struct and the void pointer instead.
    struct Context {
        const std::string& file;
    } context{in};
    const int changes = fixMission(
        mission,
        [](void* c, bool changed, const char* text) {
            // Each line reports one change, "fixed" when it was made, "left" when it was not.
            std::printf("%s: %s: %s\n", static_cast<Context*>(c)->file.c_str(), changed ? "fixed" : "left", text);
        },
        &context);
    // What Save refuses is not written either.
    const char* refusal = mission.targetCount <= 0   ? "no target is left"
                          : mission.objectCount <= 0 ? "no object is left"
                          : mission.routeCount <= 0  ? "no route is left"
                                                     : nullptr;
    // The checks run in order, so only the first lack is named: a mission left with no target and
    // no object reports "no target is left".
    if (refusal) {
        reportError(in, std::string(refusal) + ", which the editor would refuse to save; " + out + " is not written");
        return ExitInvalid;
    }
    // The file is written before the remaining errors are counted, so a partly mended mission is
    // still written while the run exits 1.
    if (!writeMission(out, error)) {
        reportError(out, error);
        return ExitInvalid;
    }
    const int left = countMissionErrors(mission);
    std::printf("%s: %d change%s, written to %s\n", in.c_str(), changes, changes == 1 ? "" : "s", out.c_str());
    if (left > 0) {
        reportError(out, std::to_string(left) + (left == 1 ? " error remains" : " errors remain") +
                             " that cannot be mended without guessing");
        return ExitInvalid;
    }
    return ExitOk;
}

// route is one-based as on the command line: 1 is the first route, 0 none.
struct RenderArgs {
    std::string map, png, resources;
    int scale = 1;
    int route = 1;
    bool noRoutes = false;
};

// renderMission below is given no mission, only the canvas and options, so the read into the
// global mission must come before it.
int runRender(const RenderArgs& args) {
    std::string error;
    if (!readMissionFile(args.map, mission, error)) {
        reportError(args.map, error);
        return ExitInvalid;
    }
    uint8_t palette[768];
    if (!loadArchive(args.resources, palette)) return ExitInvalid;
    RenderOptions options;
    options.routes = !args.noRoutes;
    // Converts to zero-based: --route 1 becomes 0, and --route 0 becomes -1 for no selected route.
    options.selectedRoute = args.route - 1;
    Canvas canvas;
    renderMission(canvas, options);
    std::vector<uint8_t> png;
    // The || stops at a failed encode, so nothing is written then; either failure is reported
    // against the PNG path.
    if (!encodePng(canvas, palette, args.scale, png, error) ||
        !writeFileAtomically(args.png, png.data(), png.size(), error)) {
        reportError(args.png, error);
        return ExitInvalid;
    }
    return ExitOk;
}

// ---- Tiled maps, dumps and diffs ----------------------------------------

int runExportTiled(const std::string& file, const std::string& tmxFile, const std::string& resources) {
    // Same steps as render: read the mission, load the archive, then hand both to the Tiled
    // writer.
    static Mission m;
    std::string error;
    if (!readMissionFile(file, m, error)) {
        reportError(file, error);
        return ExitInvalid;
    }
    uint8_t palette[768];
    if (!loadArchive(resources, palette)) return ExitInvalid;
    if (!exportTiledMap(m, tmxFile, palette, error)) {
        reportError(file, error);
        return ExitInvalid;
    }
    return ExitOk;
}

// A Tiled map by its name: .tmx is TMX, .tmj Tiled's JSON; anything else is the mission JSON.
bool isTiledMap(const std::string& path, bool& jsonFormat) {
    // Compares case-insensitively against a lowercase tail, so "BASE.TMX" matches ".tmx"; a tail
    // given with capitals would never match.
    auto endsWith = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        if (path.size() < n) return false;
        for (size_t i = 0; i < n; i++)
            if (std::tolower(uint8_t(path[path.size() - n + i])) != tail[i]) return false;
        return true;
    };
    // jsonFormat is always set: true for .tmj, false otherwise, so .tmx returns true with
    // jsonFormat false.
    jsonFormat = endsWith(".tmj");
    return jsonFormat || endsWith(".tmx");
}

// Tiled's JSON saved under .json: a map has layers and tilesets, which the mission JSON never has.
bool isTiledJson(const std::string& text, bool& jsonFormat) {
    // Parsing without exceptions: bad text yields a discarded value, which is not an object, so it
    // simply counts as not Tiled.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    jsonFormat = doc.is_object() && doc.contains("layers") && doc.contains("tilesets");
    return jsonFormat;
}

int runDump(const std::string& file) {
    static Mission m;
    std::string error;
    if (!readMissionFile(file, m, error)) {
        reportError(file, error);
        return ExitInvalid;
    }
    for (const std::string& line : missionDump(m)) std::printf("%s\n", line.c_str());
    return ExitOk;
}

// As diff(1): 0 equal, 1 different, 2 trouble.
int runDiff(const std::string& fileA, const std::string& fileB) {
    // An unreadable file gives status 2, not 1, because 1 already means "different" here.
    static Mission a, b;
    std::string error;
    if (!readMissionFile(fileA, a, error)) {
        reportError(fileA, error);
        return ExitUsage;
    }
    if (!readMissionFile(fileB, b, error)) {
        reportError(fileB, error);
        return ExitUsage;
    }
    const std::vector<std::string> lines = missionDiff(a, b);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    // Any difference line at all gives status 1.
    return lines.empty() ? ExitOk : ExitInvalid;
}

// -------------------------------------------------------------------------

// "COL,ROW,WIDTH,HEIGHT", zero-based as the JSON is: a rectangle wholly on the map.
bool parseAreaOption(const std::string& text, const Mission& m, int (&v)[4], std::string& error) {
    int used = 0;
    // %n stores how many characters were consumed and does not count toward the four conversions;
    // comparing it with the length refuses trailing text such as "1,2,3,4x".
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d%n", &v[0], &v[1], &v[2], &v[3], &used) != 4 ||
        size_t(used) != text.size()) {
        error = "--area takes COL,ROW,WIDTH,HEIGHT (zero-based), not \"" + text + "\"";
        return false;
    }
    // On a 10 x 8 map "2,3,4,5" fits (2 + 4 = 6 ≤ 10, 3 + 5 = 8 ≤ 8), while "2,3,4,6" reaches row
    // 9 and is refused; width and height must be at least 1.
    if (v[0] < 0 || v[1] < 0 || v[2] < 1 || v[3] < 1 || v[0] + v[2] > m.width || v[1] + v[3] > m.height) {
        error = "--area " + text + " does not lie on the " + std::to_string(m.width) + " x " +
                std::to_string(m.height) + " map";
        return false;
    }
    return true;
}

int runExport(const std::string& file, const std::string& jsonFile, const std::string& area) {
    static Mission m;
    std::string error;
    if (!readMissionFile(file, m, error)) {
        reportError(file, error);
        return ExitInvalid;
    }
    std::string text;
    // An empty --area means the whole mission; otherwise only the rectangle is copied and written
    // as the JSON of an area.
    if (area.empty()) {
        text = missionToJson(m);
    } else {
        int v[4];
        if (!parseAreaOption(area, m, v, error)) {
            reportError(file, error);
            return ExitInvalid;
        }
        static Area a;
        copyArea(m, v[0], v[1], v[2], v[3], a);
        text = areaToJson(a);
    }
    if (!writeFileAtomically(jsonFile, text.data(), text.size(), error)) {
        reportError(jsonFile, error);
        return ExitInvalid;
    }
    return ExitOk;
}

int runImport(const std::string& jsonFile, const std::string& file) {
    std::vector<uint8_t> bytes;
    std::string error;
    // Files larger than 1 << 28 bytes (256 MiB) are refused before any parsing.
    if (!readWholeFile(jsonFile, size_t(1) << 28, bytes, error)) {
        reportError(jsonFile, error);
        return ExitInvalid;
    }
    JsonReport report;
    bool tiledJson = false;
    const std::string text(bytes.begin(), bytes.end());
    // The name decides first; only when it is neither .tmx nor .tmj is the text parsed to look for
    // Tiled's JSON, which then overwrites tiledJson.
    const bool tiled = isTiledMap(jsonFile, tiledJson) || isTiledJson(text, tiledJson);
    const bool built = tiled ? missionFromTiledText(text, tiledJson, mission, report)
                             : missionFromJson(text, mission, report);
    // Warnings are printed first and whatever the outcome, even when building fails.
    for (const std::string& warning : report.warnings) reportWarning(jsonFile, warning);
    if (!built) {
        // A file wrong throughout would bury the first problems; these name the rest by count.
        const size_t shown = std::min<size_t>(report.errors.size(), 20);
        for (size_t i = 0; i < shown; i++) reportError(jsonFile, report.errors[i]);
        if (report.errors.size() > shown)
            reportError(jsonFile, "and " + std::to_string(report.errors.size() - shown) + " more problems");
        return ExitInvalid;
    }

    // The editor's own writer fills a temporary file, which the editor's own
    // reader must take back before it replaces the output.
    std::string temp;
    // The same steps as writeMission, except that a failed read-back is reported against the JSON
    // file rather than the output.
    if (!makeTempBeside(file, temp, error)) {
        reportError(file, error);
        return ExitInvalid;
    }
    const uint8_t saved = saveMission(temp.c_str());
    if (saved != MissionOk) {
        // Saved before discardTemp, which may change errno.
        const int saveErrno = errno;
        discardTemp(temp);
        // The JSON checks refuse every mission the writer would; this names a fault of the disk.
        reportError(file, saved == MissionMalformed ? std::string("cannot write the mission: the file cannot hold it")
                                                    : std::string("cannot write the mission: ") + std::strerror(saveErrno));
        return ExitInvalid;
    }
    static Mission check;
    if (!readMissionFile(temp, check, error)) {
        discardTemp(temp);
        reportError(jsonFile, "the written mission does not read back: " + error);
        return ExitInvalid;
    }
    // The output is replaced only after the written mission has read back without error.
    if (!commitTemp(temp, file, error)) {
        reportError(file, error);
        return ExitInvalid;
    }
    return ExitOk;
}

int runPack(const std::string& assets, const std::string& out, bool partial) {
    std::string error;
    // --partial is passed negated; any nonzero result is a failure described in error.
    if (packAssets(assets, out, error, !partial) != 0) {
        reportError(assets, error);
        return ExitInvalid;
    }
    return ExitOk;
}

int runUnpack(const std::string& archive, const std::string& outDir) {
    std::string error;
    // Any nonzero result is a failure, and error names it.
    if (unpackArchive(archive, outDir, error) != 0) {
        reportError(archive, error);
        return ExitInvalid;
    }
    return ExitOk;
}

int run(int argc, char** argv) {
    CLI::App app{"Checks, inspects, renders and converts mission files (.MAP) with the editor's own reader, "
                 "writer, sprites and palette; packs the editor's art into its resource archive."};
    app.name("mission-tool");
    app.set_version_flag("--version", Version);
    // Exactly one subcommand is required, so CLI11 rejects a command line with none or with two.
    app.require_subcommand(1);
    app.footer("Exit status: 0 success, 1 invalid input (the message names the file), 2 usage error.");

    std::string infoFile;
    auto* info = app.add_subcommand(
        "info", "Size, time limits, briefing, routes, units, items and targets of a mission (each target's kind "
                "with the panel button that makes it)");
    info->add_option("FILE", infoFile, "mission file (.MAP)")->required();

    std::vector<std::string> checkFiles;
    auto* check = app.add_subcommand(
        "check", "Reads each mission with the editor's reader: prints FILE: ok, or what is wrong and the byte offset "
                 "where reading stopped; exit 1 when any file is unsound");
    check->add_option("FILE", checkFiles, "mission files (.MAP)")->required();
    bool checkStrict = false, checkJson = false;
    // Kept so that --json can be declared to need it.
    auto* strictFlag = check->add_flag(
        "--strict", checkStrict,
        "also run the mission doctor: one line per problem, FILE: error: TEXT or FILE: warning: TEXT, cells one-based "
        "(column, row); exit 1 when any file has an error, 0 when there are only warnings");
    // --json without --strict is a usage error raised while parsing.
    check->add_flag("--json", checkJson, "with --strict: print the problems as JSON (cells zero-based)")->needs(strictFlag);

    std::string fixIn, fixOut;
    auto* fix = app.add_subcommand(
        "fix", "Mends what can be mended without guessing, as the editor's clicks would: removes objects outside the "
               "map (never the first, the commando) and the targets naming them, route points and CHECKPOINT targets "
               "outside the map, routes left without points, targets naming no object, objects beyond the 7th in a "
               "cell (the latest first); sets units on a missing route to no route. Prints each change, writes OUT "
               "with the editor's own save and leaves IN as it was; writes nothing when Save would refuse the result. "
               "Exit 1 when errors remain that it cannot mend");
    fix->add_option("IN", fixIn, "mission file (.MAP) to mend")->required();
    fix->add_option("OUT", fixOut, "mission file (.MAP) to write")->required();

    RenderArgs renderArgs;
    auto* render = app.add_subcommand(
        "render", "Draws the whole map as a PNG, 21 x 17 pixels a cell, with the editor's sprites, palette and layering");
    render->add_option("FILE", renderArgs.map, "mission file (.MAP)")->required();
    render->add_option("OUT", renderArgs.png, "PNG file to write")->required();
    render->add_option("--scale", renderArgs.scale, "whole scale factor, 1 to 8")->check(CLI::Range(1, 8));
    render->add_flag("--no-routes", renderArgs.noRoutes, "leave the routes and the route marks of units out");
    // Any value from 0 to 255 is accepted here; runRender subtracts one, so 0 becomes -1.
    render->add_option("--route", renderArgs.route,
                       "the route drawn as selected, 1 first (default 1, as right after loading); 0 for none")
        ->check(CLI::Range(0, 255));
    render->add_option("--resources", renderArgs.resources,
                       "resource archive (default: $MISSION_EDITOR_DATA, a file or a directory; else mission-editor.res "
                       "beside this program, then in ../share/mission-editor/ from it)");

    std::string exportMap, exportJson, exportArea;
    auto* exportCommand = app.add_subcommand(
        "export", "Writes a mission as JSON; each target's \"kind\" (ELIMINATE, TAKE, GO) comes with the "
                  "\"button\" of the editor's panel that makes it (ELIMINATE, TOUCH, CHECKPOINT)");
    exportCommand->add_option("FILE", exportMap, "mission file (.MAP)")->required();
    exportCommand->add_option("OUT", exportJson, "JSON file to write (or .tmx with --format tmx)")->required();
    std::string exportFormat = "json", exportResources;
    exportCommand
        ->add_option("--format", exportFormat,
                     "json (default), or tmx: a Tiled map with its tileset mission-tiles.tsx and the atlas "
                     "mission-tiles.png of the editor's sprites beside it")
        ->check(CLI::IsMember({"json", "tmx"}));
    exportCommand->add_option("--resources", exportResources, "resource archive for --format tmx (as render's)");
    exportCommand->add_option("--area", exportArea,
                              "only the rectangle COL,ROW,WIDTH,HEIGHT (zero-based), as the editor's Ctrl+C puts it "
                              "on the desktop clipboard: terrain, the walls of its four sides, its objects");

    std::string importJson, importMap;
    auto* importCommand = app.add_subcommand(
        "import", "Builds a mission from JSON (or a Tiled map, .tmx or .tmj, as export --format tmx writes it) and "
                  "writes it with the editor's own saveMission; refuses what the "
                  "editor would refuse to save or the file cannot hold, warns of what the editor never makes; a "
                  "target's \"kind\" may be the file's word or the panel's (TAKE or TOUCH, GO or CHECKPOINT)");
    importCommand->add_option("IN", importJson, "JSON file, or Tiled map (.tmx, .tmj)")->required();
    importCommand->add_option("OUT", importMap, "mission file (.MAP) to write")->required();

    std::string dumpFile;
    auto* dump = app.add_subcommand(
        "dump", "Prints a mission as stable lines, one fact a line (for git's textconv); cells one-based, column "
                "then row");
    dump->add_option("FILE", dumpFile, "mission file (.MAP)")->required();

    std::string diffA, diffB;
    auto* diff = app.add_subcommand(
        "diff", "Prints what changed from A to B in the mission's terms; nothing when they are equal. Exit status "
                "0 equal, 1 different, 2 an unreadable file or a usage error");
    diff->add_option("A", diffA, "mission file (.MAP)")->required();
    diff->add_option("B", diffB, "mission file (.MAP)")->required();

    std::string packDir, packOut;
    auto* pack = app.add_subcommand("pack", "Packs the source art of a directory into a resource archive");
    pack->add_option("ASSETS_DIR", packDir, "directory of the source art")->required();
    pack->add_option("OUT", packOut, "archive to write (.res)")->required();
    bool packPartial = false;
    pack->add_flag("--partial", packPartial, "pack whatever art is there, not only the editor's complete set");

    std::string unpackRes, unpackDir;
    auto* unpack = app.add_subcommand("unpack", "Writes every resource of an archive back out as source art");
    unpack->add_option("RES", unpackRes, "resource archive")->required();
    unpack->add_option("OUT_DIR", unpackDir, "directory to write into")->required();

    // CLI11 reports usage errors by throwing; they all end here as status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints CLI11's message; it returns 0 for --help and --version, so those exit 0
        // and every other parse error exits 2.
        return app.exit(e) == 0 ? ExitOk : ExitUsage;
    }

    if (info->parsed()) return runInfo(infoFile);
    if (check->parsed()) return runCheck(checkFiles, checkStrict, checkJson);
    if (fix->parsed()) return runFix(fixIn, fixOut);
    if (render->parsed()) return runRender(renderArgs);
    // The tmx branch is tested before the JSON export below, and --area is refused with it as a
    // usage error.
    if (exportCommand->parsed() && exportFormat == "tmx") {
        if (!exportArea.empty()) {
            reportError("export", "--area writes the JSON of an area; it does not go with --format tmx");
            return ExitUsage;
        }
        return runExportTiled(exportMap, exportJson, exportResources);
    }
    if (exportCommand->parsed()) return runExport(exportMap, exportJson, exportArea);
    if (dump->parsed()) return runDump(dumpFile);
    if (diff->parsed()) return runDiff(diffA, diffB);
    if (importCommand->parsed()) return runImport(importJson, importMap);
    if (pack->parsed()) return runPack(packDir, packOut, packPartial);
    if (unpack->parsed()) return runUnpack(unpackRes, unpackDir);
    // Each subcommand has its branch above, so this is reached only if none of them was parsed.
    return ExitUsage;
}

}  // namespace

// The libraries (the standard one, the JSON and command-line ones) report
// running out of memory and a few system failures only by throwing; none of
// them may end the program without its one-line message and status.
int main(int argc, char** argv) {
    // Whatever is thrown from anywhere under run ends as one stderr line and exit status 1.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "mission-tool: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mission-tool: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "mission-tool: unexpected failure\n");
    }
    return ExitInvalid;
}
