// Registering the window with Explorer, per user: carries out the model's plan
// (shell_registration.h) on HKEY_CURRENT_USER\Software\Classes and tells the shell.
#pragma once

#include <string>

namespace gui::win32 {

struct RegistrationOutcome {
    bool ok = true;
    std::string lines;  // one per value or key: what was done, or why not
};

// Registers (or unregisters) this databin-gui.exe; stops at the first write Windows refuses.
RegistrationOutcome changeRegistration(bool registering);

// databin-gui.exe --register / --unregister: the lines go to the standard output, or to the
// console of the program that started it; the exit status is 0, or 1 after a failure.
int runRegistrationCommand(bool registering);

}  // namespace gui::win32
