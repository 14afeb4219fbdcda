#pragma once

#include <QString>

#include <stdexcept>

// A control refused an assignment (a folder that does not exist, a drive without a medium). what() is the
// platform's text for the error, in Japanese, as the handlers show it.
class FormsError : public std::runtime_error {
public:
    explicit FormsError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString Text() const { return QString::fromStdString(what()); }
};
