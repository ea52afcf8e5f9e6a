// mission-tool: the editor's companion on the command line. It checks,
// inspects, renders and converts mission files with the editor's own reader,
// writer, sprites and palette, and packs the editor's art into its archive.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "devices/platform.h"
#include "mission/area.h"
#include "mission/missionfile.h"
#include "resources/archive.h"
#include "resources/datafind.h"
#include "tools/mission_json.h"
#include "tools/pack.h"
#include "tools/render.h"
#include "tools/tool_io.h"

namespace {

const char* const Version = "mission-tool " MISSION_EDITOR_VERSION;

// Tables of names carry trailing blanks for the editor's own layout.
std::string trimmed(const char* name) {
    std::string s = name;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s.empty() ? "(blank)" : s;
}

std::string objectKindName(uint8_t type) {
    for (int i = 0; i < ObjectKinds; i++)
        if (objectTypeCodes[i] == type) return trimmed(objectNames[i]);
    return "UNKNOWN TYPE " + std::to_string(type);
}

std::string cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

int runInfo(const std::string& file) {
    static Mission m;
    std::string error;
    if (!readMissionFile(file, m, error)) {
        reportError(file, error);
        return ExitInvalid;
    }
    std::printf("%s\n", file.c_str());
    std::printf("size: %d x %d cells\n", m.width, m.height);
    std::printf("time limit: %d (%d seconds), derived time limit: %d\n", m.timeLimit, m.timeLimit * 10,
                m.derivedTimeLimit);
    std::printf("briefing line 1: %s\n", nlohmann::json(briefingToUtf8(m.briefingLine1)).dump().c_str());
    std::printf("briefing line 2: %s\n", nlohmann::json(briefingToUtf8(m.briefingLine2)).dump().c_str());

    std::printf("routes: %d\n", m.routeCount);
    for (int r = 0; r < m.routeCount; r++)
        std::printf("  route %d: %d point%s\n", r + 1, m.routes[r].pointCount, m.routes[r].pointCount == 1 ? "" : "s");

    // Counts by kind, in the order of the editor's objects list; unknown codes last.
    for (bool units : {true, false}) {
        std::map<int, int> byKind;
        int total = 0;
        for (int i = 0; i < m.objectCount; i++) {
            if (isUnit(m.objects[i].type) != units) continue;
            int order = 1000 + m.objects[i].type;
            for (int k = 0; k < ObjectKinds; k++)
                if (objectTypeCodes[k] == m.objects[i].type) order = k;
            byKind[order]++;
            total++;
        }
        std::printf("%s: %d\n", units ? "units" : "items", total);
        for (const auto& [order, count] : byKind) {
            const uint8_t type = order >= 1000 ? uint8_t(order - 1000) : objectTypeCodes[order];
            std::printf("  %d %s\n", count, objectKindName(type).c_str());
        }
    }

    std::printf("targets: %d\n", m.targetCount);
    for (int t = 0; t < m.targetCount; t++) {
        const Target& target = m.targets[t];
        std::printf("  target %d: %s (button %s) ", t + 1, targetKindNames[target.kind % 3],
                    targetKindButtons[target.kind % 3]);
        if (target.kind == TargetGo) {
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

int runCheck(const std::vector<std::string>& files) {
    static Mission m;
    int status = ExitOk;
    for (const std::string& file : files) {
        std::string error;
        size_t trailing = 0;
        if (!readMissionFile(file, m, error, &trailing)) {
            reportError(file, error);
            status = ExitInvalid;
            continue;
        }
        std::printf("%s: ok\n", file.c_str());
        if (trailing > 0)
            reportWarning(file, std::to_string(trailing) + " bytes after the end of the mission are ignored");
    }
    return status;
}

struct RenderArgs {
    std::string map, png, resources;
    int scale = 1;
    int route = 1;
    bool noRoutes = false;
};

int runRender(const RenderArgs& args) {
    std::string error;
    if (!readMissionFile(args.map, mission, error)) {
        reportError(args.map, error);
        return ExitInvalid;
    }
    std::string archive = args.resources;
    std::string tried;
    if (archive.empty() && !findArchive(executableDirectory(), archive, tried)) {
        reportError(ArchiveFileName, "not found; looked in " + tried);
        return ExitInvalid;
    }
    setResourceFile(archive.c_str());
    uint8_t palette[768];
    if (!loadRenderResources(palette, error)) {
        reportError(archive, error);
        return ExitInvalid;
    }
    RenderOptions options;
    options.routes = !args.noRoutes;
    options.selectedRoute = args.route - 1;
    Canvas canvas;
    renderMission(canvas, options);
    std::vector<uint8_t> png;
    if (!encodePng(canvas, palette, args.scale, png, error) ||
        !writeFileAtomically(args.png, png.data(), png.size(), error)) {
        reportError(args.png, error);
        return ExitInvalid;
    }
    return ExitOk;
}

// "COL,ROW,WIDTH,HEIGHT", zero-based as the JSON is: a rectangle wholly on the map.
bool parseAreaOption(const std::string& text, const Mission& m, int (&v)[4], std::string& error) {
    int used = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d%n", &v[0], &v[1], &v[2], &v[3], &used) != 4 ||
        size_t(used) != text.size()) {
        error = "--area takes COL,ROW,WIDTH,HEIGHT (zero-based), not \"" + text + "\"";
        return false;
    }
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
    if (!readWholeFile(jsonFile, size_t(1) << 28, bytes, error)) {
        reportError(jsonFile, error);
        return ExitInvalid;
    }
    JsonReport report;
    const bool built = missionFromJson(std::string(bytes.begin(), bytes.end()), mission, report);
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
    if (!makeTempBeside(file, temp, error)) {
        reportError(file, error);
        return ExitInvalid;
    }
    const uint8_t saved = saveMission(temp.c_str());
    if (saved != MissionOk) {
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
    if (!commitTemp(temp, file, error)) {
        reportError(file, error);
        return ExitInvalid;
    }
    return ExitOk;
}

int runPack(const std::string& assets, const std::string& out, bool partial) {
    std::string error;
    if (packAssets(assets, out, error, !partial) != 0) {
        reportError(assets, error);
        return ExitInvalid;
    }
    return ExitOk;
}

int runUnpack(const std::string& archive, const std::string& outDir) {
    std::string error;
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

    RenderArgs renderArgs;
    auto* render = app.add_subcommand(
        "render", "Draws the whole map as a PNG, 21 x 17 pixels a cell, with the editor's sprites, palette and layering");
    render->add_option("FILE", renderArgs.map, "mission file (.MAP)")->required();
    render->add_option("OUT", renderArgs.png, "PNG file to write")->required();
    render->add_option("--scale", renderArgs.scale, "whole scale factor, 1 to 8")->check(CLI::Range(1, 8));
    render->add_flag("--no-routes", renderArgs.noRoutes, "leave the routes and the route marks of units out");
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
    exportCommand->add_option("OUT", exportJson, "JSON file to write")->required();
    exportCommand->add_option("--area", exportArea,
                              "only the rectangle COL,ROW,WIDTH,HEIGHT (zero-based), as the editor's Ctrl+C puts it "
                              "on the desktop clipboard: terrain, the walls of its four sides, its objects");

    std::string importJson, importMap;
    auto* importCommand = app.add_subcommand(
        "import", "Builds a mission from JSON and writes it with the editor's own saveMission; refuses what the "
                  "editor would refuse to save or the file cannot hold, warns of what the editor never makes; a "
                  "target's \"kind\" may be the file's word or the panel's (TAKE or TOUCH, GO or CHECKPOINT)");
    importCommand->add_option("IN", importJson, "JSON file")->required();
    importCommand->add_option("OUT", importMap, "mission file (.MAP) to write")->required();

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
        return app.exit(e) == 0 ? ExitOk : ExitUsage;
    }

    if (info->parsed()) return runInfo(infoFile);
    if (check->parsed()) return runCheck(checkFiles);
    if (render->parsed()) return runRender(renderArgs);
    if (exportCommand->parsed()) return runExport(exportMap, exportJson, exportArea);
    if (importCommand->parsed()) return runImport(importJson, importMap);
    if (pack->parsed()) return runPack(packDir, packOut, packPartial);
    if (unpack->parsed()) return runUnpack(unpackRes, unpackDir);
    return ExitUsage;
}

}  // namespace

// The libraries (the standard one, the JSON and command-line ones) report
// running out of memory and a few system failures only by throwing; none of
// them may end the program without its one-line message and status.
int main(int argc, char** argv) {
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
