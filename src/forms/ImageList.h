#pragma once

#include <QIcon>
#include <QObject>
#include <QSize>
#include <QString>

#include <unordered_map>
#include <vector>

// An image list whose images are found by a text key. A key is stored once; images stay until Clear().
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QSize imageSize = QSize(16, 16), QObject* parent = nullptr);

    QSize ImageSize() const { return imageSize_; }
    int Count() const { return int(icons_.size()); }
    bool Exists(const QString& key) const { return index_.find(key) != index_.end(); }
    int IndexOf(const QString& key) const;   // 0-based, -1 when the key is not stored
    QString Key(int index) const;            // 0-based
    QIcon Icon(const QString& key) const;    // a null icon for an unknown key

    // Adds the image under the key; false (and nothing changes) when the key is already stored.
    bool Add(const QString& key, const QIcon& icon);
    void Clear();

signals:
    void changed();

private:
    struct KeyHash {
        size_t operator()(const QString& s) const noexcept { return qHash(s); }
    };
    QSize imageSize_;
    std::vector<QIcon> icons_;
    std::vector<QString> keys_;
    std::unordered_map<QString, int, KeyHash> index_;
};
