#pragma once

#include <QObject>
#include <QString>
#include <vector>

namespace desk {

enum class ComponentKind {
  Label,
  Edit,
  Button,
  CheckBox,
  RadioButton,
  ListBox,
  ComboBox,
  GroupBox,
  UpDown,
  PageControl,
  TabSheet,
  Grid,
  StatusBar,
  ProgressBar,
  Menu,
  MenuItem,
};

struct Component {
  QString name;
  ComponentKind kind;
  QObject* object;
};

// A window's form resource: its components in their declared order, each named after its
// component, so tests and any walk over the texts find them by name.
class FormComponents {
 public:
  template <typename T>
  T* add(T* object, const QString& name, ComponentKind kind) {
    object->setObjectName(name);
    m_list.push_back(Component{name, kind, object});
    return object;
  }
  const std::vector<Component>& list() const { return m_list; }

 private:
  std::vector<Component> m_list;
};

}  // namespace desk
