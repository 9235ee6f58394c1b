#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "TolvType/Kit/soft_shadow.h"

namespace tolv::app {
namespace {

// A white card 20 pixels inside its widget over a shadow that falls 6 down.
class ShadowedCard final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QPainterPath card;
    card.addRect(QRectF(rect().adjusted(20, 20, -20, -20)));
    fillWithShadow(painter, card, Qt::white, QColor(0, 0, 0, 128), QPointF(0, 6), 8);
  }
};

QImage picture(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

int grey(const QImage& image, QPoint at) { return qRed(image.pixel(at)); }

// A card drawn inside a larger picture (as a window's picture or its backing
// store holds it) casts the shadow it casts alone, all round it.
TEST(SoftShadow, ACardCastsTheSameShadowAloneAndInsideItsWindow) {
  QWidget window;
  window.resize(300, 220);
  auto* card = new ShadowedCard(&window);
  card->setGeometry(90, 60, 160, 110);
  const QImage alone = picture(*card);
  const QImage inWindow = picture(window);
  const QPoint origin = card->pos();
  struct Place {
    const char* where;
    QPoint at;  // in the card widget
  };
  const Place places[] = {
      {"below, left", {40, 95}}, {"below, right", {119, 95}}, {"left", {14, 60}}, {"right", {145, 60}}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.where);
    EXPECT_LT(grey(alone, place.at), 250) << "no shadow there";
    EXPECT_EQ(grey(inWindow, origin + place.at), grey(alone, place.at));
  }
  EXPECT_EQ(grey(alone, {40, 95}), grey(alone, {119, 95}));
  EXPECT_EQ(grey(alone, {14, 60}), grey(alone, {145, 60}));
}

}  // namespace
}  // namespace tolv::app
