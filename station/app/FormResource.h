#pragma once

#include <QGroupBox>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "station/texts/FormWalk.h"

class QButtonGroup;
class QTabWidget;
class QVBoxLayout;

namespace station {

// A group box of radio buttons chosen by index (-1: none chosen).
class RadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
  QStringList items() const;
  void setItem(int index, const QString& text);
  int itemIndex() const;
  void setItemIndex(int index);

 signals:
  void itemClicked(int index);

 private:
  QButtonGroup* m_group;
  QVBoxLayout* m_layout;
};

// A page of a page control; its caption is the tab's text.
class TabSheet : public QWidget {
  Q_OBJECT
 public:
  TabSheet(QTabWidget* pages, const QString& caption);
  QString caption() const;
  void setCaption(const QString& caption);

 private:
  QTabWidget* m_pages;
};

// A window's components in the order of its form resource: each has its component name as
// objectName and a kind. The language walk and the translation-table generator read this list.
class FormResource final : public TranslatableForm {
 public:
  FormResource(QWidget* window, QString formName);
  ~FormResource() override;

  template <typename W>
  W* add(ComponentKind kind, const QString& name, W* widget) {
    widget->setObjectName(name);
    addComponent(kind, widget);
    return widget;
  }

  QString formName() const override { return m_name; }
  QString formCaption() const override;
  void setFormCaption(const QString& caption) override;
  std::vector<FormComponent*> formComponents() const override;
  QStringList componentNames() const;

 private:
  void addComponent(ComponentKind kind, QObject* object);

  QWidget* m_window;
  QString m_name;
  std::vector<std::unique_ptr<FormComponent>> m_components;
};

}  // namespace station
