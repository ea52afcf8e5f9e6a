// Modal screens: the file selector, settings, new mission, messages and help.
#pragma once

#include <cstdint>

// The modal file selector. nameArea holds capacity entries (at least one): the
// names found, and in entry 0 the result, "" for Cancel. Names are shown in
// capitals; a picked name is handed back as the file is really called.
char* fileSelector(const char* pictureName, int16_t x0, int16_t y0, uint8_t* frame, const uint8_t* pointerSprite,
                   uint8_t* pointerSave, char (*nameArea)[13], int16_t capacity, const uint8_t* font,
                   uint8_t typingAllowed);
// Mission file names of the current directory ("*.map" in any case, names of at
// most 12 characters), sorted by name as shown (in capitals); at most capacity - 1 of them.
int16_t findMissionFiles(char (*nameArea)[13], int16_t capacity);

void settingsScreen();
void newMissionScreen();
void showMessage(const char* text);
void showHelp();
int16_t derivedTimeLimit(int16_t timeLimit);

// The Open and Save buttons' work after the button hit. True when a file
// selector ran (the caller then sets pressState = PressAfterDialog); false when
// only a message box was shown, which leaves pressState alone.
bool openMissionDialog();
bool saveMissionDialog();
// Open's work once a name is chosen: loads the file of the current directory
// under that name and makes it the mission's file name; a refused file is
// told with Open's messages and leaves the mission and its name as they were.
void openMissionFile(const char* name);

// A name typed for saving must stay in the current directory: no "/" or "\\",
// and not "." or "..".
bool isPlainFileName(const char* name);

// The messages the Open and Save buttons show.
extern const char* const MessageNoTarget;
extern const char* const MessageNoObjects;
extern const char* const MessageNoRoute;
extern const char* const MessageNotPlainName;
extern const char* const MessageCannotRead;
extern const char* const MessageNotMission;
extern const char* const MessageNotSaved;
