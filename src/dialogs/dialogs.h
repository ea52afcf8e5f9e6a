// Modal screens: the file selector, settings, new mission, messages, questions and help.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The longest file name the file selector lists (eight, a point and three).
constexpr size_t MaxListedNameLength = 12;

// The modal file selector. nameArea holds capacity entries (at least one); its
// entry 0 receives the result, "" for Cancel. The list holds every mission
// file of the folder: the wheel scrolls it three names a notch, the scroll
// bar's thumb shows where it stands and can be dragged, a click on the bar's
// track pages it; when typing is not allowed, a letter or digit picks the
// next name starting with it. Names are shown in
// capitals; a picked name is handed back as the file is really called.
// initialName, when given, starts in the name box (as if picked, when listed).
// Escape cancels. With typing allowed every typed key goes to the name box,
// wherever the pointer is. refusal, when given, judges the name OK would hand
// back: a message it returns is shown and the dialog stays open with the name.
char* fileSelector(const char* pictureName, int16_t x0, int16_t y0, uint8_t* frame, const uint8_t* pointerSprite,
                   uint8_t* pointerSave, char (*nameArea)[13], int16_t capacity, const uint8_t* font,
                   uint8_t typingAllowed, const char* initialName = nullptr,
                   const char* (*refusal)(const char* name) = nullptr);
// One listed file name (at most 12 characters) and its terminator.
struct ListedName {
    char name[13];
};
// Every mission file name of the current directory, as findMissionFiles
// lists them but without a limit on their number; the file selector's list.
void listMissionFiles(std::vector<ListedName>& names);
// Mission file names of the current directory ("*.map" in any case, names of at
// most 12 characters, hidden ones left out), sorted by name as shown (in
// capitals), names that differ only in case side by side; at most capacity - 1 of them.
int16_t findMissionFiles(char (*nameArea)[13], int16_t capacity);

// Settings and new mission close on OK or Escape (the same: what changed stays).
void settingsScreen();
enum NewMissionChoice : int { NewMissionNothing = 0, NewMissionErased = 1, NewMissionMapKept = 2 };
NewMissionChoice newMissionScreen();
// A message until a key or a click; the key or click goes no further.
void showMessage(const char* text);
// A message of several lines (at most MessageMaxLines), one above the other,
// in a box as wide as they need.
constexpr int MessageMaxLines = 5;
constexpr size_t MessageLineSize = 80;
void showMessageLines(const char* const* lines, int count);
// A message and below it a detail (which file, and why), in capitals, broken
// between words into lines that fit.
void showMessageWithDetail(const char* text, const char* detail);
// The detail's lines as showMessageWithDetail shows them (at most capacity);
// returns their number.
constexpr int MessageMaxWidth = 300;
int messageLinesWithDetail(const char* detail, char (*lines)[MessageLineSize], int capacity);
void showHelp();
// The mission doctor's problems as a list over the editor (F2, the CHECK
// button); a click on a problem closes it and goes there (goToProblem).
void problemListScreen();
// After Save's refusals: a mission with errors asks "MISSION HAS N ERRORS.
// SAVE ANYWAY?"; true when there are none or the answer is yes.
bool saveDespiteErrors();
int16_t derivedTimeLimit(int16_t timeLimit);

// A question answered by a click on YES or NO, Y or Enter (yes), N or Escape
// (no). The screen is left as it was before the question.
bool askQuestion(const char* text);
struct QuestionButton {
    int16_t x1, y1, x2, y2;  // inclusive
};
extern const QuestionButton QuestionYes;
extern const QuestionButton QuestionNo;
// A question with a way back: YES, NO or CANCEL by a click, Y or Enter (yes),
// N (no), Escape (cancel).
enum : int { AnswerCancel = 0, AnswerYes = 1, AnswerNo = 2 };
int askQuestionWithCancel(const char* text);
extern const QuestionButton QuestionThreeYes;
extern const QuestionButton QuestionThreeNo;
extern const QuestionButton QuestionThreeCancel;

// The Open and Save buttons' work after the button hit. True when a file
// selector or a question ran (the caller then sets pressState =
// PressAfterDialog); false when only a message box was shown, which leaves
// pressState alone.
bool openMissionDialog();
bool saveMissionDialog();
// The New button: asks first when unsaved changes would be lost, then the
// new-mission screen; ERASE ALL and SAVE MAP start a new history, the mission
// then untitled and unchanged. True when a dialog ran.
bool newMissionDialog();
// Saves at once under the mission's own file name (after the save checks),
// or runs saveMissionDialog when the mission has no file yet. True when a
// dialog or a message was shown; a save done at once is noted on the panel.
bool quickSaveMission();
// The mission was opened from or saved to missionFileName.
bool missionHasFile();
// Open's work once a name is chosen: loads the file of the current directory
// under that name and makes it the mission's file name; a refused file is
// told with Open's messages and leaves the mission and its name as they were.
void openMissionFile(const char* name);

// The second line of Open's and Save's failure messages: why, in plain
// words. For a save, error is errno as saveMission left it; for an opening,
// the reader's problem or error of the last loadMission.
const char* saveFailureReason(const char* fileName, uint8_t result, int error);
const char* openFailureReason(uint8_t result);

// A name typed for saving must stay in the current directory: no "/" or "\\",
// and not "." or "..".
bool isPlainFileName(const char* name);
// The file name a typed name stands for (spaces at the ends dropped, ".MAP"
// added to a name without a point), or the message that says why it is refused.
const char* missionFileNameFor(const char* typed, char* fileName, size_t size);
// The one rule for the names a mission is written under: Save's (at most
// eight characters, a point and MAP, in any case), the name taken as it is.
bool saveAcceptsName(const char* name);

// The messages the Open and Save buttons show.
extern const char* const MessageNoTarget;
extern const char* const MessageNoObjects;
extern const char* const MessageNoRoute;
extern const char* const MessageNotPlainName;
extern const char* const MessageCannotRead;
extern const char* const MessageNotMission;
extern const char* const MessageNotSaved;
extern const char* const MessageNoName;
extern const char* const MessageNameTooLong;
extern const char* const MessageNotMapName;
extern const char* const MessageHiddenName;
extern const char* const MessageHowToGoOn;
extern const char* const QuestionReplaceFile;
extern const char* const QuestionOpenAnyway;
extern const char* const QuestionSaveInMissions;
extern const char* const QuestionNewAnyway;
