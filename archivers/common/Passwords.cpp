#include "Passwords.h"

#include "WindowRegistry.h"

#include <algorithm>
#include <cstring>

namespace arc {

namespace {

WindowRegistry<ArchiverPasswordProc> gPrompts;

// Passwords do not stay in freed memory longer than needed.
void Wipe(std::string& s)
{
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

}

int SetPasswordPrompt(intptr_t hwnd, ArchiverPasswordProc prompt)
{
    gPrompts.set(hwnd, prompt);
    return 1;
}

void DropPasswordPrompt(intptr_t hwnd) { gPrompts.drop(hwnd); }

Passwords::~Passwords()
{
    for (std::string& s : known_)
        Wipe(s);
}

bool Passwords::ask(const std::string& entry, std::string& password)
{
    if (cancelled_)
        return false;
    if (tries_ >= kTries)
        return false;
    const ArchiverPasswordProc prompt = gPrompts.find(hwnd_);
    if (!prompt)
        return false;
    ++tries_;
    char buf[ARC_PASSWORD_MAX] = {};
    const int answer = prompt(hwnd_, entry.c_str(), buf, sizeof buf);
    buf[sizeof buf - 1] = '\0';
    password.assign(buf);
    std::memset(buf, 0, sizeof buf);
    if (answer == 0) {
        cancelled_ = true;
        Wipe(password);
        return false;
    }
    return true;
}

void Passwords::opened(const std::string& password)
{
    tries_ = 0;
    const auto it = std::find(known_.begin(), known_.end(), password);
    if (it == known_.begin() && it != known_.end())
        return;
    if (it != known_.end())
        known_.erase(it);
    known_.insert(known_.begin(), password);
}

bool PasswordTries::next(std::string& password)
{
    if (knownIndex_ < p_.known().size()) {
        current_ = p_.known()[knownIndex_++];
    } else if (!p_.ask(entry_, current_)) {
        return false;
    }
    password = current_;
    return true;
}

}
