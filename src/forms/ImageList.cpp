#include "forms/ImageList.h"

ImageList::ImageList(QSize imageSize, QObject* parent) : QObject(parent), imageSize_(imageSize) {}

int ImageList::IndexOf(const QString& key) const
{
    auto it = index_.find(key);
    return it == index_.end() ? -1 : it->second;
}

QString ImageList::Key(int index) const
{
    return index >= 0 && index < Count() ? keys_[size_t(index)] : QString();
}

QIcon ImageList::Icon(const QString& key) const
{
    const int i = IndexOf(key);
    return i < 0 ? QIcon() : icons_[size_t(i)];
}

bool ImageList::Add(const QString& key, const QIcon& icon)
{
    if (Exists(key))
        return false;
    index_.emplace(key, Count());
    keys_.push_back(key);
    icons_.push_back(icon);
    emit changed();
    return true;
}

void ImageList::Clear()
{
    icons_.clear();
    keys_.clear();
    index_.clear();
    emit changed();
}
