#pragma once

#include <QCheckBox>

namespace kelmarin {

// A check box whose text breaks between words when its cell is narrower than the text, as
// longer translations are in the fixed-width details panel; a plain one would be cut off.
class WrapCheckBox : public QCheckBox {
 public:
  WrapCheckBox(const QString& text, QWidget* parent = nullptr);

  void set_full_text(const QString& text);
  QString full_text() const { return full_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int label_offset() const;
  QString wrapped(int width) const;
  QSize size_for(const QString& text) const;
  void rewrap();

  QString full_;
};

}  // namespace kelmarin
