// Passwords for encrypted entries. The program registers a prompt for a window (SetPasswordPrompt); a command run
// with that window keeps one Passwords: the passwords that opened entries of this archive are tried first, then
// the prompt is asked. Three wrong answers in a row, or a cancel, end the asking for the rest of the run, so the
// other encrypted entries are skipped without a prompt each.
#pragma once

#include "ArchiverCommon.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arc {

int SetPasswordPrompt(intptr_t hwnd, ArchiverPasswordProc prompt);
void DropPasswordPrompt(intptr_t hwnd);

class Passwords {
public:
    static constexpr int kTries = 3;

    explicit Passwords(intptr_t hwnd) : hwnd_(hwnd) {}
    Passwords(const Passwords&) = delete;
    Passwords& operator=(const Passwords&) = delete;
    ~Passwords();

    // Passwords that opened entries before, the latest first.
    const std::vector<std::string>& known() const { return known_; }
    // Asks the program for a password for entry. false: no prompt registered, the user cancelled (now or
    // earlier in the run), or the last three answers opened nothing.
    bool ask(const std::string& entry, std::string& password);
    // The password opened an entry: it is tried first from now on.
    void opened(const std::string& password);
    // An entry was opened by a password kept elsewhere (a library that keeps its own list).
    void entryOpened() { tries_ = 0; }
    bool cancelled() const { return cancelled_; }

private:
    intptr_t hwnd_;
    std::vector<std::string> known_;
    int tries_ = 0;
    bool cancelled_ = false;
};

// Candidates for one entry in order: the known passwords, then the prompt's answers. A decoder loops
//   for (PasswordTries t(passwords, name); t.next(pw);) { if (opens(pw)) { t.opened(); break; } }
class PasswordTries {
public:
    PasswordTries(Passwords& passwords, std::string entry) : p_(passwords), entry_(std::move(entry)) {}
    bool next(std::string& password);
    void opened() { p_.opened(current_); }

private:
    Passwords& p_;
    std::string entry_;
    std::string current_;
    size_t knownIndex_ = 0;
};

}
