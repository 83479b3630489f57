// The registry below HKCU\Software\Classes, read for the model's plan and written as it says.
#include "gui/win32/shell_registry.h"

#include <windows.h>

#include <shlobj.h>

#include <vector>

#include "gui/model/shell_registration.h"
#include "gui/win32/text.h"

namespace gui::win32 {
namespace {

// Reads and changes the current user's registry below Software\Classes, by a plan the model makes.
// changeRegistration() lets the model look at the present state through Win32Registry, then hands
// the steps it returns to carryOut() in order and stops at the first failure. Keys are named
// relative to the prefix added here, which every open, create and delete goes through. Strings are
// UTF-8 on the model's side and UTF-16 on Windows' side, converted on the way in and out.
std::wstring classesPath(const std::string& key) { return L"Software\\Classes\\" + fromLibrary(key); }

// Closes the key it was given.
class OpenKey {
public:
    // A missing key and a refused one both end as null, so the callers cannot tell them apart.
    OpenKey(const std::string& key, REGSAM access) {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, classesPath(key).c_str(), 0, access, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~OpenKey() {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    // A copy would close the same handle twice.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The model's view of the registry. It keeps no handles or values between calls, so each question
// is answered from the registry as it is then.
class Win32Registry : public RegistryReader {
public:
    std::optional<RegistryValue> value(const std::string& key, const std::string& name) const override {
        const OpenKey open(key, KEY_QUERY_VALUE);
        if (open.get() == nullptr) return std::nullopt;
        const std::wstring wideName = fromLibrary(name);
        DWORD type = 0;
        DWORD bytes = 0;
        // The first call asks only for the size, the second fetches the data. A value that
        // outgrows the buffer in between makes the second fail and counts as absent.
        if (RegQueryValueExW(open.get(), wideName.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        // One character more than the size covers data with an odd number of bytes. "abc" stored
        // with its terminator is 8 bytes: the buffer gets 5 characters, the resize leaves 4, and
        // dropping the terminator leaves 3.
        std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        if (RegQueryValueExW(open.get(), wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                             &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        data.resize(bytes / sizeof(wchar_t));
        while (!data.empty() && data.back() == L'\0') data.pop_back();
        // The counterpart of what carryOut() writes for RegistryKind::None. A REG_NONE value that
        // holds data falls through to "(not text)".
        if (type == REG_NONE && bytes == 0) return RegistryValue{key, name, "", RegistryKind::None};
        // Data of another type is never the registration's: it shows as what it is not.
        const bool text = type == REG_SZ || type == REG_EXPAND_SZ;
        return RegistryValue{key, name, text ? toLibrary(data) : "(not text)", RegistryKind::String};
    }

    // The temporary key stays open until the comparison is done and is then closed.
    bool hasKey(const std::string& key) const override { return OpenKey(key, KEY_READ).get() != nullptr; }

    std::vector<std::string> valueNames(const std::string& key) const override {
        return names(key, [](HKEY open, DWORD index, wchar_t* name, DWORD* length) {
            return RegEnumValueW(open, index, name, length, nullptr, nullptr, nullptr, nullptr);
        });
    }

    std::vector<std::string> subkeys(const std::string& key) const override {
        return names(key, [](HKEY open, DWORD index, wchar_t* name, DWORD* length) {
            return RegEnumKeyExW(open, index, name, length, nullptr, nullptr, nullptr, nullptr);
        });
    }

private:
    // Collects names by index until the first error, which is normally the end of the list. A key
    // that cannot be opened gives an empty list.
    template <typename Enumerate>
    static std::vector<std::string> names(const std::string& key, Enumerate enumerate) {
        std::vector<std::string> found;
        const OpenKey open(key, KEY_READ);
        if (open.get() == nullptr) return found;
        std::vector<wchar_t> name(16384);  // the registry's longest value name, and more than a key's
        for (DWORD index = 0;; ++index) {
            // Set again each round, because the call replaces it with the length of the name
            // found. Left at 3 after a short name, it would make the next longer one fail and end
            // the list early.
            DWORD length = static_cast<DWORD>(name.size());
            if (enumerate(open.get(), index, name.data(), &length) != ERROR_SUCCESS) break;
            found.push_back(toLibrary(std::wstring_view(name.data(), length)));
        }
        return found;
    }
};

std::string systemMessage(LSTATUS status) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER Windows allocates the text and stores its address in the pointer, hence
    // the cast. If there is no message the pointer stays null, the number is shown instead, and
    // LocalFree() accepts the null.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = text != nullptr ? text : L"error " + std::to_wstring(status);
    LocalFree(text);
    // System messages end in a line break, which would split the single line each step gets.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return toLibrary(message);
}

LSTATUS carryOut(const RegistryStep& step) {
    const RegistryValue& value = step.value;
    const std::wstring name = fromLibrary(value.name);
    switch (step.action) {
        case RegistryAction::SetValue: {
            HKEY key = nullptr;
            // Opens the key if it exists, and otherwise creates it with any missing parents.
            LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, classesPath(value.key).c_str(), 0, nullptr, 0,
                                             KEY_SET_VALUE, nullptr, &key, nullptr);
            if (status != ERROR_SUCCESS) return status;
            const std::wstring data = fromLibrary(value.data);
            // The size of a REG_SZ value is in bytes and counts the terminator: "open" is 5
            // characters, 10 bytes.
            status = value.kind == RegistryKind::None
                         ? RegSetValueExW(key, name.c_str(), 0, REG_NONE, nullptr, 0)
                         : RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
            return status;
        }
        case RegistryAction::DeleteValue: {
            const OpenKey key(value.key, KEY_SET_VALUE);
            // A key that is already gone is reported as an error, and changeRegistration() stops
            // there.
            return key.get() == nullptr ? ERROR_FILE_NOT_FOUND : RegDeleteValueW(key.get(), name.c_str());
        }
        case RegistryAction::DeleteKey:
            // RegDeleteKeyW refuses a key that still has subkeys, so the plan must name the deeper
            // keys first.
            return RegDeleteKeyW(HKEY_CURRENT_USER, classesPath(value.key).c_str());
        // Nothing to write, but the step succeeds and its line is still reported.
        case RegistryAction::Keep:
            break;
    }
    return ERROR_SUCCESS;
}

std::wstring thisExe() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that does not fit is cut and the buffer's full size returned, so only a smaller
        // length means a whole path. The buffer grows from 260 to 520, 1040 and so on.
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

// Where a windowed program's lines go: the standard output it was given (a file or a pipe), or
// else the console of the program that started it, if any.
void print(const std::string& text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // The parent's console is tried only when no output was given, so redirected output keeps its
    // target.
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
        out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                          nullptr);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    DWORD written = 0;
    // This succeeds only for a console, which takes UTF-16; a file or pipe gets the UTF-8 bytes
    // unchanged.
    if (GetConsoleMode(out, &mode)) {
        const std::wstring wide = messageText(text);
        WriteConsoleW(out, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

}  // namespace

RegistrationOutcome changeRegistration(bool registering) {
    const std::string exe = toLibrary(thisExe());
    const Win32Registry registry;
    // The plan is complete before the first write, so it rests on the state found at the start.
    const std::vector<RegistryStep> plan = registering ? registerPlan(registry, exe) : unregisterPlan(registry, exe);
    RegistrationOutcome outcome;
    bool changed = false;
    for (const RegistryStep& step : plan) {
        const LSTATUS status = carryOut(step);
        if (status != ERROR_SUCCESS) {
            outcome.ok = false;
            outcome.lines += "failed: " + step.line + ": " + systemMessage(status) + "\n";
            // Steps already carried out are not undone, and their lines stay in the outcome.
            break;
        }
        outcome.lines += step.line + "\n";
        // Remembers any real change, so the shell is told even when a later step fails.
        changed = changed || step.changes();
    }
    // Explorer reads the file types again: icons and double-clicks follow at once.
    if (changed) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return outcome;
}

int runRegistrationCommand(bool registering) {
    const RegistrationOutcome outcome = changeRegistration(registering);
    print(outcome.lines);
    return outcome.ok ? 0 : 1;
}

}  // namespace gui::win32
