/*
 * Lets the language walk and the translation-table generator read and set the texts of a window's
 * widgets without knowing their Qt types. Each widget added through FormResource::add gets its
 * component name as objectName and is wrapped in a WidgetComponent, and the wrappers are kept in
 * add order. Each wrapper chooses how to read and write by qobject_cast on the widget's class.
 * RadioGroup and TabSheet give radio-button groups and tab pages the item and caption access the
 * wrapper needs.
 */
#include "station/app/FormResource.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace station {

// Each button's id is its position in items, so the checked id is the item index: with three
// items, the ids are 0 to 2.
RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)), m_layout(new QVBoxLayout(this)) {
  m_group->setExclusive(true);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    m_group->addButton(button, i);
    m_layout->addWidget(button);
  }
  // idClicked fires on user clicks, not on setChecked, so setItemIndex never emits itemClicked.
  connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

QStringList RadioGroup::items() const {
  QStringList out;
  for (QAbstractButton* b : m_group->buttons()) out.append(b->text());
  return out;
}

void RadioGroup::setItem(int index, const QString& text) {
  if (QAbstractButton* b = m_group->button(index)) b->setText(text);
}

int RadioGroup::itemIndex() const { return m_group->checkedId(); }

// An index with no button clears the choice. An exclusive group won't let its checked button
// become unchecked, so exclusivity is lifted for that one step. For example, setItemIndex(-1) with
// item 1 checked leaves itemIndex at -1.
void RadioGroup::setItemIndex(int index) {
  if (QAbstractButton* b = m_group->button(index)) {
    b->setChecked(true);
  } else if (QAbstractButton* checked = m_group->checkedButton()) {
    m_group->setExclusive(false);
    checked->setChecked(false);
    m_group->setExclusive(true);
  }
}

TabSheet::TabSheet(QTabWidget* pages, const QString& caption) : QWidget(pages), m_pages(pages) {
  pages->addTab(this, caption);
}

// The tab is looked up by this page's index in its tab widget on each call, so a moved tab still
// reads its own text.
QString TabSheet::caption() const { return m_pages->tabText(m_pages->indexOf(this)); }
void TabSheet::setCaption(const QString& caption) { m_pages->setTabText(m_pages->indexOf(this), caption); }

namespace {

// The texts of one widget, by kind.
class WidgetComponent final : public FormComponent {
 public:
  WidgetComponent(ComponentKind kind, QObject* object) : m_kind(kind), m_object(object) {}

  QString name() const override { return m_object->objectName(); }
  ComponentKind kind() const override { return m_kind; }

  // A RadioGroup is a QGroupBox, so its caption is the group title, while items reaches its
  // buttons.
  QString caption() const override {
    if (auto* l = qobject_cast<QLabel*>(m_object)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(m_object)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(m_object)) return g->title();
    if (auto* t = qobject_cast<TabSheet*>(m_object)) return t->caption();
    return {};
  }
  void setCaption(const QString& text) override {
    if (auto* l = qobject_cast<QLabel*>(m_object))
      l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(m_object))
      b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(m_object))
      g->setTitle(text);
    else if (auto* t = qobject_cast<TabSheet*>(m_object))
      t->setCaption(text);
  }

  QString text() const override {
    if (auto* e = qobject_cast<QLineEdit*>(m_object)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(m_object)) return c->currentText();
    return {};
  }
  // Widgets other than a line edit or a combo box ignore the text.
  void setText(const QString& text) override {
    if (auto* e = qobject_cast<QLineEdit*>(m_object)) {
      e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(m_object)) {
      // A list-only combo can show only one of its items.
      if (c->isEditable())
        c->setEditText(text);
      else
        c->setCurrentIndex(c->findText(text));
    }
  }

  QStringList items() const override {
    QStringList out;
    if (auto* l = qobject_cast<QListWidget*>(m_object)) {
      for (int i = 0; i < l->count(); ++i) out.append(l->item(i)->text());
    } else if (auto* c = qobject_cast<QComboBox*>(m_object)) {
      for (int i = 0; i < c->count(); ++i) out.append(c->itemText(i));
    } else if (auto* g = qobject_cast<RadioGroup*>(m_object)) {
      out = g->items();
    }
    return out;
  }
  // An index past the end is skipped: item() gives null for a list, and a combo box index is
  // checked against count.
  void setItem(int index, const QString& text) override {
    if (auto* l = qobject_cast<QListWidget*>(m_object)) {
      if (QListWidgetItem* item = l->item(index)) item->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(m_object)) {
      if (index < c->count()) c->setItemText(index, text);
    } else if (auto* g = qobject_cast<RadioGroup*>(m_object)) {
      g->setItem(index, text);
    }
  }

 private:
  ComponentKind m_kind;
  QObject* m_object;
};

}  // namespace

// The window's objectName becomes the form name, just as each component's objectName becomes its
// own name.
FormResource::FormResource(QWidget* window, QString formName) : m_window(window), m_name(std::move(formName)) {
  m_window->setObjectName(m_name);
}

FormResource::~FormResource() = default;

QString FormResource::formCaption() const { return m_window->windowTitle(); }
void FormResource::setFormCaption(const QString& caption) { m_window->setWindowTitle(caption); }

// The pointers belong to m_components and stay valid only while this FormResource lives.
std::vector<FormComponent*> FormResource::formComponents() const {
  std::vector<FormComponent*> out;
  out.reserve(m_components.size());
  for (const auto& c : m_components) out.push_back(c.get());
  return out;
}

QStringList FormResource::componentNames() const {
  QStringList out;
  for (const auto& c : m_components) out.append(c->name());
  return out;
}

// The kind is stored as the caller gave it, not derived from the widget's class.
void FormResource::addComponent(ComponentKind kind, QObject* object) {
  m_components.push_back(std::make_unique<WidgetComponent>(kind, object));
}

}  // namespace station
