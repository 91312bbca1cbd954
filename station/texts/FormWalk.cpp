/*
 * Walks every form and its components in resource order and turns each translatable text into a
 * slot. Each slot holds the text's symbol, its current text and a setter that writes a replacement
 * back. A slot's position in the list is its string id, so the set of texts that get a slot, and
 * their order, decide every id. Each component kind picks which of its caption, text and items it
 * contributes, and list items that read as integers are skipped through convertsToInteger.
 */
#include "station/texts/FormWalk.h"

namespace station {
namespace {

// A lone space counts as no text, the same as an empty string.
bool hasText(const QString& s) { return !s.isEmpty() && s != QStringLiteral(" "); }

class Walker {
 public:
  explicit Walker(std::vector<TextSlot>& out) : m_out(out) {}

  void add(QString symbol, QString text, std::function<void(const QString&)> replace) {
    m_out.push_back({std::move(symbol), std::move(text), std::move(replace)});
  }

  void caption(const QString& prefix, FormComponent* c) {
    if (hasText(c->caption()))
      add(prefix + QStringLiteral("_Caption"), c->caption(), [c](const QString& t) { c->setCaption(t); });
  }
  void text(const QString& prefix, FormComponent* c, bool always) {
    if (always || hasText(c->text()))
      add(prefix + QStringLiteral("_Text"), c->text(), [c](const QString& t) { c->setText(t); });
  }
  void items(const QString& prefix, FormComponent* c, bool probe) {
    const QStringList list = c->items();
    if (list.isEmpty()) return;
    if (probe) {
      // A single item decides for the whole list: the second item when there are two or more,
      // otherwise the first. ["7","8"] is skipped whole because "8" converts, while ["7","Open"]
      // is translated, its number included.
      const QString& sample = list.size() == 1 ? list[0] : list[1];
      if (sample.isEmpty() || convertsToInteger(sample)) return;
    }
    for (int k = 0; k < list.size(); ++k) {
      // The setter captures the index, so it writes back to the same position it was read from.
      add(prefix + QStringLiteral("_Item") + QString::number(k), list[k],
          [c, k](const QString& t) { c->setItem(k, t); });
    }
  }

  void component(const QString& formName, FormComponent* c) {
    const QString prefix = QStringLiteral("rs") + formName + u'_' + c->name();
    switch (c->kind()) {
      case ComponentKind::Label:
      case ComponentKind::Button:
      case ComponentKind::CheckBox:
      case ComponentKind::RadioButton:
      case ComponentKind::GroupBox:
      case ComponentKind::BitButton:
      case ComponentKind::TabSheet:
        caption(prefix, c);
        break;
      case ComponentKind::Edit:
      case ComponentKind::MaskEdit:
        text(prefix, c, false);
        break;
      case ComponentKind::ListBox:
        items(prefix, c, true);
        break;
      case ComponentKind::ComboBox:
        // A combo box's text gets a slot even when it is empty, so its id stays fixed whatever the
        // box holds.
        text(prefix, c, true);
        items(prefix, c, true);
        break;
      case ComponentKind::RadioGroup:
        caption(prefix, c);
        items(prefix, c, false);
        break;
      case ComponentKind::LabeledEdit:
        // The label caption takes a slot unconditionally, whether empty or not.
        add(prefix + QStringLiteral("_Caption"), c->labelCaption(), [c](const QString& t) { c->setLabelCaption(t); });
        text(prefix, c, true);
        break;
      case ComponentKind::Other:
        break;
    }
  }

 private:
  std::vector<TextSlot>& m_out;
};

}  // namespace

bool convertsToInteger(const QString& text) {
  // As the toolkit converts: leading blanks and a sign are accepted, "$" and "0x" mark
  // hexadecimal, nothing may follow the digits, and the value must fit 32 bits.
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  QString body = text.mid(i);
  bool negative = false;
  if (body.startsWith(u'+') || body.startsWith(u'-')) {
    negative = body.startsWith(u'-');
    body.remove(0, 1);
  }
  int base = 10;
  if (body.startsWith(u'$')) {
    base = 16;
    body.remove(0, 1);
  } else if (body.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
    base = 16;
    body.remove(0, 2);
  }
  // Bodies longer than 16 characters are rejected before conversion; 16 hex digits still fit the
  // 64-bit value.
  if (body.isEmpty() || body.size() > 16) return false;
  for (QChar ch : body) {
    const bool digit = ch >= u'0' && ch <= u'9';
    const bool hex = (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
    // A blank or a sign after the prefix, or any trailing blank, fails here.
    if (!digit && !(base == 16 && hex)) return false;
  }
  bool ok = false;
  const qulonglong value = body.toULongLong(&ok, base);
  // For example, "-2147483648" and "$FFFFFFFF" pass, while "2147483648" does not.
  return ok && value <= (negative ? 0x80000000ull : (base == 16 ? 0xFFFFFFFFull : 0x7FFFFFFFull));
}

std::vector<TextSlot> collectTextSlots(const std::vector<TranslatableForm*>& forms) {
  std::vector<TextSlot> textSlots;
  Walker walker(textSlots);
  for (TranslatableForm* form : forms) {
    const QString name = form->formName();
    // The form caption comes before any of the form's components, so it takes the form's first id.
    if (hasText(form->formCaption())) {
      walker.add(QStringLiteral("rs") + name + QStringLiteral("_Caption"), form->formCaption(),
                 [form](const QString& t) { form->setFormCaption(t); });
    }
    for (FormComponent* c : form->formComponents()) walker.component(name, c);
  }
  return textSlots;
}

}  // namespace station
