#include "gui/results/PieLabelLayout.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// How far the labels stand off the pie, where the leader bends, the space between two labels
// of one side and between a leader and its text.
constexpr qreal kStandOff = 14;
constexpr qreal kElbow = 7;
constexpr qreal kGap = 2;
constexpr qreal kLeaderGap = 3;
// A label squeezed narrower than this would show no more than an ellipsis: it is left out.
constexpr qreal kNarrowest = 28;

struct TSideLabel {
    std::size_t Index;
    qreal Wanted;
    qreal Height;
    qreal Value;
    qreal Top = 0;
};

// Stacks one side's labels, ordered top to bottom, each as near its wished height as those above
// and below it allow. False when they do not fit between top and bottom even packed tightly.
bool Stack(std::vector<TSideLabel>& side, qreal top, qreal bottom) {
    qreal next = top;
    for (auto& label : side) {
        label.Top = std::max(label.Wanted - label.Height / 2, next);
        next = label.Top + label.Height + kGap;
    }
    qreal limit = bottom;
    for (auto it = side.rbegin(); it != side.rend(); ++it) {
        it->Top = std::min(it->Top, limit - it->Height);
        limit = it->Top - kGap;
    }
    return side.empty() || side.front().Top >= top;
}

} // namespace

std::vector<TPieLabelPlace> LayoutPieLabels(QPointF center, qreal radius, const QRectF& bounds,
                                            const std::vector<TPieLabelWish>& labels) {
    std::vector<TPieLabelPlace> places(labels.size());
    const qreal reach = radius + kStandOff;
    std::vector<TSideLabel> sides[2];
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto angle = qDegreesToRadians(labels[i].MidAngle);
        const QPointF direction(std::sin(angle), -std::cos(angle));
        places[i].Anchor = center + radius * direction;
        places[i].Elbow = center + (radius + kElbow) * direction;
        const bool right = std::fmod(std::fmod(labels[i].MidAngle, 360) + 360, 360) < 180;
        sides[right ? 0 : 1].push_back(
            {i, center.y() + reach * direction.y(), labels[i].Size.height(), labels[i].Value});
    }

    for (int side = 0; side < 2; ++side) {
        auto& stack = sides[side];
        std::stable_sort(stack.begin(), stack.end(), [](const TSideLabel& a, const TSideLabel& b) {
            return a.Wanted < b.Wanted;
        });
        while (!Stack(stack, bounds.top(), bounds.bottom())) {
            stack.erase(std::min_element(
                stack.begin(), stack.end(),
                [](const TSideLabel& a, const TSideLabel& b) { return a.Value < b.Value; }));
        }
        for (const auto& label : stack) {
            auto& place = places[label.Index];
            const qreal bottom = label.Top + label.Height;
            // The label keeps outside the circle the leaders end on, at the height it got.
            const qreal rise = label.Top > center.y() ? label.Top - center.y()
                               : bottom < center.y()  ? center.y() - bottom
                                                      : 0;
            const qreal across = rise < reach ? std::sqrt(reach * reach - rise * rise) : 0;
            const qreal wanted = labels[label.Index].Size.width();
            const qreal middle = label.Top + label.Height / 2;
            if (side == 0) {
                const qreal left = center.x() + across + kLeaderGap;
                const qreal width = std::min(wanted, bounds.right() - left);
                place.Rect = QRectF(left, label.Top, width, label.Height);
                place.End = QPointF(left - kLeaderGap, middle);
            } else {
                const qreal right = center.x() - across - kLeaderGap;
                const qreal width = std::min(wanted, right - bounds.left());
                place.Rect = QRectF(right - width, label.Top, width, label.Height);
                place.End = QPointF(right + kLeaderGap, middle);
            }
            place.Shown = place.Rect.width() >= std::min(wanted, kNarrowest);
        }
    }
    return places;
}

} // namespace korvane
