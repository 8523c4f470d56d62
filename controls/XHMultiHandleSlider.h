#pragma once

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "XHSliderHandle.h"

class QLabel;

// A horizontal track carrying any number of named handles that cannot pass each other.
// The owner reads values(), is told of drags through the value-changed callback and moves a
// handle by writing its value with setValue().
class XHMultiHandleSlider : public QWidget
{
    Q_OBJECT
public:
    using ValueMap = QMap<QString, float>;
    using ValueChangedCallback = std::function<void(const ValueMap &values)>;

    static constexpr int kHandleTag = 1002;
    static constexpr int kBarTag = 0;
    static constexpr int kHandleWidth = 13;
    static constexpr int kHandleHeight = 17;

    explicit XHMultiHandleSlider(QWidget *parent = nullptr);
    ~XHMultiHandleSlider() override;

    // Handles are kept in the order they are added; an earlier handle wins a press where two overlap.
    void addHandle(const QString &name, const QPixmap &image, float initialRatio,
        XHSliderHandle::Conversion valueForRatio = {}, XHSliderHandle::Conversion ratioForValue = {});

    void setValueChangedCallback(ValueChangedCallback callback);

    XHSliderHandle *handle(const QString &name) const;
    QStringList handleNames() const; // in order of addition
    bool hasHandles() const { return !m_handles.empty(); }
    ValueMap values() const { return m_values; }

    // Moves the handle to the ratio of the value, kept between its neighbours.
    void setValue(const QString &name, float value);

    float trackLength() const;
    // Left and right limit (slider points) of a handle view: the nearest handles wholly beside it.
    QPair<float, float> boundaryForView(const QWidget *view) const;

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    XHSliderHandle *handleForView(const QWidget *view) const;
    void placeHandle(XHSliderHandle *handle, float left);
    void updateSliderBar();
    void notifyValues();

    QLabel *m_barView;
    std::vector<std::unique_ptr<XHSliderHandle>> m_handles;
    ValueMap m_values;
    ValueChangedCallback m_valueChanged;
    float m_lastValue = 0.0f;
    XHSliderHandle *m_activeHandle = nullptr;
    QPointer<QWidget> m_activeHandleView;
    QPair<float, float> m_activeBoundary { 0.0f, 0.0f };
};
