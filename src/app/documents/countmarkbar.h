#pragma once
#include <QFrame>

#include <functional>
#include <string>

// The mark of a measurement whose readings may not lie in their steps (the table's count of
// moves and the template's disagreed), shown above the document's pages until the operator
// decides: keep the measurement as marked, or discard it.
class CountMarkBar : public QFrame {
public:
    CountMarkBar(const std::string& text, QWidget* parent);

    std::function<void()> onKeep;
    std::function<void()> onDiscard;
};
