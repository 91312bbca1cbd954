#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace station {

// The kinds of component whose texts the language layer translates. Anything else (grids,
// memos, bars, database components) is Other and takes no string id.
enum class ComponentKind {
  Label,
  Edit,
  Button,
  CheckBox,
  RadioButton,
  ListBox,
  ComboBox,
  GroupBox,
  RadioGroup,
  BitButton,
  LabeledEdit,
  MaskEdit,
  TabSheet,
  Other
};

// One component of a window's form resource, as the language layer sees it. A kind answers
// only the texts it has; the rest stay empty and ignore writes.
class FormComponent {
 public:
  virtual ~FormComponent() = default;
  virtual QString name() const = 0;
  virtual ComponentKind kind() const = 0;
  virtual QString caption() const { return {}; }
  virtual void setCaption(const QString&) {}
  virtual QString text() const { return {}; }
  virtual void setText(const QString&) {}
  virtual QStringList items() const { return {}; }
  virtual void setItem(int, const QString&) {}
  virtual QString labelCaption() const { return {}; }
  virtual void setLabelCaption(const QString&) {}
};

// A window with its components in the order of its form resource (nested ones included).
class TranslatableForm {
 public:
  virtual ~TranslatableForm() = default;
  virtual QString formName() const = 0;
  virtual QString formCaption() const = 0;
  virtual void setFormCaption(const QString&) = 0;
  virtual std::vector<FormComponent*> formComponents() const = 0;
};

// One translatable text: the id it is looked up by is its position in the walk plus one.
struct TextSlot {
  QString symbol;  // "rs" + window + "_" + component + "_Caption" / "_Text" / "_Item<k>"
  QString text;    // the text as it stands now
  std::function<void(const QString&)> replace;
};

// The walk over all windows, in order, that both the language loader and the translation-table
// generator use, so the ids they use can never drift apart.
std::vector<TextSlot> collectTextSlots(const std::vector<TranslatableForm*>& forms);

// Whether the toolkit's text-to-integer conversion accepts the text (list items that are
// numbers are not translated).
bool convertsToInteger(const QString& text);

}  // namespace station
