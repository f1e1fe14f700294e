// Page "Kontrolle + Ausgabe" of the steel-connection hand-over: the end forces of the members at
// a node for one load case or collective, and the check document of that node. Control object
// names are the control ids of the page's template.
#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>

#include "handover/steel_conn_report.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace rumo {

// Answers of the question whether an existing document is continued.
enum class ContinueAnswer { yes, no, cancel };

class SteelConnCheckPage final : public QWidget {
  public:
    explicit SteelConnCheckPage(QWidget* parent = nullptr);
    ~SteelConnCheckPage() override;

    // A pick in the 3D view: kind 8 the first half of `member` (its first node), 9 the second
    // half (its second node); other kinds are ignored.
    void pick(int member, int kind);

    // Called after every refresh of the force list with the member ends to highlight.
    void set_highlight_hook(std::function<void(const ForceList&)> hook) {
        highlight_ = std::move(hook);
    }
    // Replaces the question box (tests answer it).
    void set_continue_question(std::function<ContinueAnswer()> ask) { ask_ = std::move(ask); }

    int node() const { return node_; }
    const std::filesystem::path& document() const { return path_; }

  private:
    void build();
    void fill();
    void refresh();
    void name_changed();
    void write_document();
    void select_node(int node);

    QComboBox* cause_ = nullptr;
    QRadioButton* local_ = nullptr;
    QRadioButton* global_ = nullptr;
    QLabel* heads_[7] = {};
    QListWidget* nodes_ = nullptr;
    QListWidget* members_ = nullptr;
    QComboBox* choice_ = nullptr;
    QPushButton* create_ = nullptr;
    QLabel* base_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* show_ = nullptr;

    int node_ = 0;
    int member_ = -1;
    bool closing_ = false;
    bool filling_ = false;
    std::filesystem::path path_;
    std::function<void(const ForceList&)> highlight_;
    std::function<ContinueAnswer()> ask_;
};

}  // namespace rumo
