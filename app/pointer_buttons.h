// The mouse buttons as the window system has them at this moment, ahead of
// the events the program has still to handle.
#pragma once

// Whether a mouse button is held down. On X the server is asked (a round
// trip): a click whose press the window manager still holds, or whose
// press is on its way to the program, shows here already. False where the
// window system cannot be asked (the offscreen platform).
bool PointerButtonDown();
