/*
 * Holds the texts of the panel notes and shows the one that explains a refused action.
 * noteSizeLimit tells from the pointer's place on a size arrow which limit stopped the map, and
 * fieldRefused, once installed as the text fields' refusal hook, picks the note for a refused key
 * and paints it at once. The static_assert ties the numbers written in the texts to the mission
 * limits they name.
 */
#include "editor/limitnotes.h"

#include "devices/mouse.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/panelnote.h"
#include "graphics/text.h"
#include "mission/mission.h"

const char* const NoteObjectsFull = "199 OBJECTS AT MOST";
const char* const NoteCellFull = "7 OBJECTS IN A CELL AT MOST";
const char* const NoteRoutesFull = "49 ROUTES AT MOST";
const char* const NoteRoutePointsFull = "98 POINTS IN A ROUTE AT MOST";
const char* const NoteTargetsFull = "29 TARGETS AT MOST";
const char* const NoteMapCellsFull = "2500 CELLS IN A MAP AT MOST";
const char* const NoteMapColumnsFull = "100 COLUMNS AT MOST";
const char* const NoteMapRowsFull = "100 ROWS AT MOST";
const char* const NoteLeastColumns = "2 COLUMNS AT LEAST";
const char* const NoteLeastRows = "2 ROWS AT LEAST";
const char* const NoteLineFull = "THE LINE IS FULL";
const char* const NoteNameFull = "THE NAME IS FULL";
const char* const NoteNoSuchLetter = "THE FONT HAS NO SUCH LETTER";
const char* const NoteTimeMost = "990 SECONDS AT MOST";
const char* const NoteTimeLeast = "0 SECONDS AT LEAST";

// If any of these limits changes, the build fails until the note texts are changed to match.
static_assert(MaxObjects == 199 && MaxObjectsPerCell == 7 && MaxRoutes == 49 && MaxRoutePoints == 98 &&
                  MaxTargets == 29 && MaxMapCells == 2500,
              "the notes name the limits");

void noteLimit(const char* note) { showPanelNote(note); }

void noteSizeLimit(int16_t widthBefore, int16_t heightBefore) {
    // A step that changed the size met no limit, so there is nothing to note.
    if (mission.width != widthBefore || mission.height != heightBefore) return;
    const int x = mouseX, y = mouseY;
    const int width = mission.width, height = mission.height;
    // The arrows as sizeButtonStep reads them: columns x 190..200, y 183..191
    // (left half removes); rows x 177..185, y 186..197 (upper half removes).
    if (x >= 190 && x <= 200 && y >= 183 && y <= 191) {
        // The left half removes, so only the 2-column floor can stop it; the right half stops at
        // 100 columns or when one more column would pass 2500 cells, e.g. 50 columns by 50 rows
        // gives 51 × 50 = 2550.
        if (x <= 194)
            noteLimit(NoteLeastColumns);
        else
            noteLimit(width >= 100 ? NoteMapColumnsFull : NoteMapCellsFull);
    } else if (x >= 177 && x <= 185 && y >= 186 && y <= 197) {
        // The same split for rows: the upper half meets the 2-row floor, the lower half meets 100
        // rows or the cell limit.
        if (y <= 190)
            noteLimit(NoteLeastRows);
        else
            noteLimit(height >= 100 ? NoteMapRowsFull : NoteMapCellsFull);
    }
}

namespace {

// why is the field's reason code; a missing glyph takes precedence over the length checks.
void fieldRefused(uint8_t why, int maxLength) {
    // The only field of 12 characters is the Save dialog's name box.
    const char* note = why == FieldNoGlyph                              ? NoteNoSuchLetter
                       : maxLength == static_cast<int>(MaxListedNameLength) ? NoteNameFull
                                                                            : NoteLineFull;
    showPanelNoteNow(note);
}

}  // namespace

void installFieldRefusalNotes() { textFieldRefused = fieldRefused; }
