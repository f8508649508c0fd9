#pragma once

class TForm1;

// Names the window's controls for assistive technologies: a screen reader
// announces the lists and selectors by what they hold. The caption label and
// the status bar read as their text, the window as its title.
void NameControls(TForm1& form);
