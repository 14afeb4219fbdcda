#pragma once

#include <QString>
#include <QToolBar>
#include <QVector>

#include <cstdint>

class ImageList;
class QAction;
class QActionGroup;

// The toolbar: buttons numbered from 1 in the order they were added, each with a key, a picture of the image
// list (numbered from 1), a style and a tooltip. Consecutive buttons of the group style form one group of
// which exactly one is pressed at a time.
class Toolbar : public QToolBar {
    Q_OBJECT
public:
    enum ButtonStyle { tbrDefault = 0, tbrCheck = 1, tbrButtonGroup = 2, tbrSeparator = 3 };

    explicit Toolbar(QWidget* parent = nullptr);

    void SetImageList(ImageList* images);
    // Adds a button; answers its number. image 0 is no picture.
    int ButtonsAdd(const QString& key, int image, int style);
    int ButtonsCount() const { return int(buttons_.size()); }

    // Every accessor throws FormsError for a number outside 1..ButtonsCount().
    QString Key(int button) const;
    int Image(int button) const;
    int Style(int button) const;
    bool Enabled(int button) const;
    void SetEnabled(int button, bool enabled);
    bool Value(int button) const;                 // pressed
    void SetValue(int button, bool pressed);      // pressing a group member releases the others of its group
    QString ToolTipText(int button) const;
    void SetToolTipText(int button, const QString& text);
    QAction* Action(int button) const;

    intptr_t hWnd();

signals:
    void ButtonClick(int button);

private:
    struct Button {
        QString key;
        int image = 0;
        int style = tbrDefault;
        QAction* action = nullptr;
    };
    const Button& At(int button) const;
    void ApplyImage(Button& b);

    QVector<Button> buttons_;
    ImageList* images_ = nullptr;
    QActionGroup* openGroup_ = nullptr;   // the group that a following group button joins
};
