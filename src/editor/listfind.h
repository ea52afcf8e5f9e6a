// Finding an item of the side panel on the map: a double click on a row of
// the routes, targets or objects list centres the view on the route's first
// point, the target's cell or object, or the first object of that kind, when
// it lies outside the view. The single click keeps its own work.
#pragma once

#include <cstdint>

// Two presses on the same row within this many timer ticks (about half a second).
constexpr uint32_t DoubleClickTicks = 18;

// Called on every pass with the left button down over the side panel, after
// the list's own click; acts on a new press only.
void listDoubleClick();
// The map cell a list item stands for; false when it stands for none.
bool listItemCell(int mode, int item, int& column, int& row);
// Forgets the last press (a new start, a new test).
void resetListFind();
