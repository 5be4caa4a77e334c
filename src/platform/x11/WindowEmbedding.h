#pragma once
// Another program's window inside one of the host's windows.
//
// An embedded window dies with its parent. So that it outlives the host, it is
// put in the host connection's save-set, which hands it back to the desktop
// should the host end without doing so itself (a crash, a kill), and a clean
// end hands it back first (HandBack).

namespace x11_embedding {

// Makes `window` a child of `parent`, keeping its size and its position values
// (the place it had on the screen, now counted inside the parent), shown or
// not as it was. False when either window is gone or there is no X display.
bool Embed(unsigned long window, unsigned long parent);

// Moves the window's top left corner to x, y in its parent, keeping its size
// and its place in the stacking order.
void moveTo(unsigned long window, int x, int y);

// Places the window at 0, 0 with the inside size of `area`, and repaints it.
void Fill(unsigned long window, unsigned long area);

// Puts the window back on the desktop, where it stands on the screen, when it
// is still a child of `parent`.
void HandBack(unsigned long window, unsigned long parent);

}  // namespace x11_embedding
