// A mission as JSON: the form designers and pipelines edit, both ways.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "mission/mission.h"

// Every key, with the map rows and each object, route and target on one line.
std::string missionToJson(const Mission& m);

// Problems named by the JSON path of the value ("objects[2].type").
struct JsonReport {
    std::vector<std::string> errors;    // the file cannot hold it, or the reader would refuse it
    std::vector<std::string> warnings;  // loadable, but nothing the editor itself makes
};

// Builds m from JSON text; absent keys take their defaults, width and height
// are required. True when there is no error (warnings allowed).
bool missionFromJson(const std::string& text, Mission& m, JsonReport& report);
// The same on a document already parsed (the other map formats build one).
bool missionFromJsonDocument(const nlohmann::json& doc, Mission& m, JsonReport& report);

// The editor's own refusal to save ("AT LEAST ONE TARGET MUST BE SET!", ...),
// or null when it would save.
const char* saveRefusal(const Mission& m);

// Briefing text: the file's code page 437 bytes as UTF-8, and back for the
// characters of the font's alphabet.
std::string briefingToUtf8(const char* line);
