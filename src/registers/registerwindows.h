#pragma once

namespace registers {

// Registers the register windows with the shell by class name: "Tfforaktar", "Tfugyfelek",
// "Titjsztj" and "Tvarosok", which start-up creates and which live for the whole run.
void registerWindows();

} // namespace registers
