// A text field that refuses a typed key says why on the panel at once.
#include "dialog_fixture.h"
#include "editor/limitnotes.h"
#include "editor/panelnote.h"

using namespace dialogtest;

TEST_F(DialogTest, RefusedKeysInTextFieldsSayWhy) {
    installFieldRefusalNotes();
    const std::string line(MaxBriefingTyped, 'I');
    const struct {
        const char* what;
        bool settings;  // else the Save dialog's name box
        std::string typed;
        const char* note;  // "" for none
        const char* kept;
    } cases[] = {
        {"a full briefing line", true, line + "I\r", NoteLineFull, line.c_str()},
        {"a line with room", true, "AB\r", "", "AB"},
        {"a letter the font has not", true, "A_B\r", NoteNoSuchLetter, "AB"},
        {"a full name", false, "ABCDEFGHIJKLM\r", NoteNameFull, nullptr},
        {"a name character the font has not", false, "A_\r", NoteNoSuchLetter, nullptr},
    };
    for (const auto& c : cases) {
        clearPanelNote();
        mission.briefingLine1[0] = 0;
        std::fill(frame.begin(), frame.end(), 0);
        std::vector<ScriptStep> s;
        if (c.settings) {
            clickAndType(s, 100, 83, c.typed);
            click(s, 200, 120);  // OK
            headlessScript(s);
            settingsScreen();
            EXPECT_STREQ(mission.briefingLine1, c.kept) << c.what;
        } else {
            clickAndType(s, NameBoxX, NameBoxY, c.typed);
            click(s, CancelX, CancelY);
            headlessScript(s);
            fileSelector("filemenu", 50, 50, BackBuffer, cursorSprite, PointerSave, fileNameArea, 100, editorFont, 1);
        }
        EXPECT_STREQ(panelNoteText(), c.note) << c.what;
        // Painted on the panel's strip in the frames the dialog shows.
        int ink = 0;
        for (int x = 146; x < 286; x++) ink += headlessFrames().back().pixels[173 * 320 + x] == Ink;
        EXPECT_EQ(ink > 0, c.note[0] != 0) << c.what;
    }
    textFieldRefused = nullptr;
}
