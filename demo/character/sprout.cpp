// SPDX-License-Identifier: MIT
#include "sprout.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace sprout {

namespace {

using art::DrawSparkle;
using art::Sparkle;

const QColor kOutline(24, 88, 92);
const QColor kBodyLight(138, 224, 206);
const QColor kBodyDark(46, 158, 150);
const QColor kBelly(232, 250, 236);
const QColor kLeaf(120, 196, 72);
const QColor kLeafDark(62, 130, 40);
const QColor kPupil(28, 40, 70);
const QColor kCheek(255, 150, 160, 150);
const QColor kGum(255, 128, 190);
const QColor kGumDark(214, 70, 140);
const QColor kGold(255, 210, 70);
const QColor kGoldDark(210, 140, 20);

enum class Eyes { Open, Closed, Wide, Happy };
enum class Mouth { Smile, Open, Grin, Pucker, Flat, Speaking };

// Everything that changes from frame to frame.
struct Pose {
    double x = 64;          // centre of the body
    double hop = 0;         // lift above the ground, pixels
    double squash = 1.0;    // < 1 flattened, > 1 stretched
    double lean = 0;        // degrees, positive leans right
    Eyes eyes = Eyes::Open;
    QPointF look;           // pupil offset
    Mouth mouth = Mouth::Smile;
    int shape = 0;          // the mouth shape while speaking (Mouth::Speaking), 0 .. 8
    double armLeft = 20;    // degrees from hanging down, outwards
    double armRight = 20;
    double leaf = 0;        // leaf sway, degrees
    double stepPhase = 0;   // feet: -1 .. 1, which foot is forward
    double gum = 0;         // gum bubble radius
    bool burst = false;
    bool wand = false;      // wand in the right hand
    double wandTilt = 0;
    QList<Sparkle> sparkles;
    double shadowScale = 1.0;
    bool speedLines = false;
};

constexpr double kGround = 120;
constexpr double kBodyW = 62;
constexpr double kBodyH = 64;

void DrawArm(QPainter& p, QPointF shoulder, double angleDeg, bool right, const Pose& pose)
{
    // A stubby arm: a rounded capsule hanging from the shoulder.
    // Angles open outwards: to the right for the right arm, to the left for the left one.
    const double a = qDegreesToRadians(angleDeg) * (right ? 1 : -1);
    const QPointF dir(std::sin(a), std::cos(a));
    const QPointF hand = shoulder + dir * 17;
    p.setPen(QPen(kOutline, 11, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(shoulder, hand);
    p.setPen(QPen(kBodyDark, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(shoulder, hand);
    if (right && pose.wand) {
        // The wand leaves the hand along the arm, tilted a little further.
        const double w = a + qDegreesToRadians(pose.wandTilt);
        const QPointF wdir(std::sin(w), std::cos(w));
        const QPointF tip = hand + wdir * 22;
        p.setPen(QPen(QColor(40, 30, 40), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(hand, tip);
        p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(tip - wdir * 4, tip);
        DrawSparkle(p, {tip + wdir * 3, 7, kGold});
    }
}

void DrawEye(QPainter& p, QPointF c, const Pose& pose)
{
    switch (pose.eyes) {
    case Eyes::Closed:
        p.setPen(QPen(kPupil, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - 6, c.y() - 3, 12, 8), 200 * 16, 140 * 16);
        return;
    case Eyes::Happy:
        p.setPen(QPen(kPupil, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - 6, c.y() - 2, 12, 10), 20 * 16, 140 * 16);
        return;
    case Eyes::Open:
    case Eyes::Wide: {
        const double rx = pose.eyes == Eyes::Wide ? 8.5 : 7.5;
        const double ry = pose.eyes == Eyes::Wide ? 10.5 : 9;
        p.setPen(QPen(kOutline, 1.6));
        p.setBrush(Qt::white);
        p.drawEllipse(c, rx, ry);
        const QPointF pupil = c + pose.look + QPointF(0, 1);
        const double pr = pose.eyes == Eyes::Wide ? 3.6 : 4.4;
        p.setPen(Qt::NoPen);
        p.setBrush(kPupil);
        p.drawEllipse(pupil, pr, pr * 1.15);
        p.setBrush(Qt::white);
        p.drawEllipse(pupil + QPointF(-1.5, -2), 1.6, 1.6);
        return;
    }
    }
}

// The mouth shapes of speech, in the order of the speech engine's shapes: rest, A/I, E, O,
// U/W, M/B/P, F/V, L/TH, other consonants. Drawn like the other mouths: outlined, dark inside.
void DrawSpeakingMouth(QPainter& p, QPointF c, int shape)
{
    const QColor inside(150, 40, 60);
    const QColor tongue(255, 130, 140);
    const QPen outline(kOutline, 1.8);
    switch (shape) {
    case 0: // rest: the closed smile
        p.setPen(QPen(kOutline, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - 7, c.y() - 5, 14, 9), 200 * 16, 140 * 16);
        break;
    case 1: // A, I: wide open, the tongue low
        p.setPen(outline);
        p.setBrush(inside);
        p.drawEllipse(c + QPointF(0, 2), 7, 6.5);
        p.setPen(Qt::NoPen);
        p.setBrush(tongue);
        p.drawEllipse(c + QPointF(0, 5.5), 4, 2.4);
        break;
    case 2: { // E: spread, the upper teeth showing
        p.setPen(outline);
        p.setBrush(inside);
        p.drawRoundedRect(QRectF(c.x() - 8, c.y() - 2, 16, 7), 3.5, 3.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(c.x() - 5.5, c.y() - 1.2, 11, 2));
        break;
    }
    case 3: // O: round
        p.setPen(outline);
        p.setBrush(inside);
        p.drawEllipse(c + QPointF(0, 2), 5, 6);
        break;
    case 4: // U, W: pursed
        p.setPen(QPen(kOutline, 2.4));
        p.setBrush(inside);
        p.drawEllipse(c + QPointF(0, 1.5), 3, 3.4);
        break;
    case 5: // M, B, P: lips pressed together
        p.setPen(QPen(kOutline, 2.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawLine(c + QPointF(-6, 1), c + QPointF(6, 1));
        break;
    case 6: // F, V: the upper teeth on the lower lip
        p.setPen(outline);
        p.setBrush(inside);
        p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 1, 12, 4.5), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(c.x() - 4, c.y() - 0.2, 8, 2.2));
        break;
    case 7: // L, TH: open, the tongue up behind the teeth
        p.setPen(outline);
        p.setBrush(inside);
        p.drawEllipse(c + QPointF(0, 1.5), 5.5, 4.5);
        p.setPen(Qt::NoPen);
        p.setBrush(tongue);
        p.drawEllipse(c + QPointF(0, -0.5), 3, 1.8);
        break;
    default: // other consonants: a little open
        p.setPen(outline);
        p.setBrush(inside);
        p.drawEllipse(c + QPointF(0, 1), 5.5, 2.8);
        break;
    }
}

void DrawMouth(QPainter& p, QPointF c, const Pose& pose)
{
    p.setBrush(Qt::NoBrush);
    switch (pose.mouth) {
    case Mouth::Smile:
        p.setPen(QPen(kOutline, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(c.x() - 7, c.y() - 5, 14, 9), 200 * 16, 140 * 16);
        break;
    case Mouth::Grin: {
        QPainterPath m;
        m.moveTo(c + QPointF(-8, -1));
        m.quadTo(c + QPointF(0, 11), c + QPointF(8, -1));
        m.closeSubpath();
        p.setPen(QPen(kOutline, 1.8));
        p.setBrush(QColor(150, 40, 60));
        p.drawPath(m);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 130, 140));
        p.drawEllipse(c + QPointF(0, 4), 3.5, 2);
        break;
    }
    case Mouth::Open:
        p.setPen(QPen(kOutline, 1.8));
        p.setBrush(QColor(150, 40, 60));
        p.drawEllipse(c + QPointF(0, 1), 4.5, 5.5);
        break;
    case Mouth::Pucker:
        p.setPen(QPen(kOutline, 1.8));
        p.setBrush(QColor(150, 40, 60));
        p.drawEllipse(c + QPointF(0, 1), 2.6, 2.6);
        break;
    case Mouth::Flat:
        p.setPen(QPen(kOutline, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-5, 1), c + QPointF(5, 1));
        break;
    case Mouth::Speaking:
        DrawSpeakingMouth(p, c, pose.shape);
        break;
    }
}

QImage Draw(const Pose& pose, const Render& r)
{
    QImage img = art::NewFrame(r);
    QPainter p(&img);
    art::Begin(p, r);

    const double h = kBodyH * pose.squash;
    const double w = kBodyW / std::sqrt(pose.squash);
    const double bottom = kGround - 6 - pose.hop;
    const QPointF centre(pose.x, bottom - h / 2);

    // Shadow on the ground, smaller while the body is in the air.
    const double shadow = pose.shadowScale * (1.0 - std::min(pose.hop, 30.0) / 60.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 38));
    p.drawEllipse(QPointF(pose.x, kGround + 1), 26 * shadow, 4.5 * shadow);

    if (pose.speedLines) {
        p.setPen(QPen(QColor(150, 170, 175), 2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(pose.x - w / 2 - 10 - 6 * i, centre.y() - 8 + 10 * i),
                       QPointF(pose.x - w / 2 - 3 - 6 * i, centre.y() - 8 + 10 * i));
    }

    // Feet.
    const double footY = std::min(kGround - 3, bottom + 3);
    for (int side : {-1, 1}) {
        const double fx = pose.x + side * 13 + pose.stepPhase * side * 4;
        const double lift = pose.hop > 0 ? 0 : std::max(0.0, pose.stepPhase * side) * 3;
        p.setPen(QPen(kOutline, 2));
        p.setBrush(kBodyDark);
        p.drawEllipse(QPointF(fx, footY - lift), 9, 5.5);
    }

    p.save();
    p.translate(centre.x(), bottom);
    p.rotate(pose.lean);
    p.translate(-centre.x(), -bottom);

    // Arms behind the body's outline start at the shoulders.
    const QPointF shoulderL(centre.x() - w * 0.42, centre.y() + h * 0.05);
    const QPointF shoulderR(centre.x() + w * 0.42, centre.y() + h * 0.05);
    DrawArm(p, shoulderL, pose.armLeft, false, pose);

    // Leaf on a short stem, swaying.
    const QPointF top(centre.x(), centre.y() - h / 2 + 1);
    p.save();
    p.translate(top);
    p.rotate(pose.leaf);
    p.setPen(QPen(kLeafDark, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 2), QPointF(0, -9));
    for (int side : {-1, 1}) {
        QPainterPath leaf;
        leaf.moveTo(0, -8);
        leaf.cubicTo(side * 6, -20, side * 18, -18, side * 20, -12);
        leaf.cubicTo(side * 14, -6, side * 6, -5, 0, -8);
        p.setPen(QPen(kLeafDark, 1.6));
        p.setBrush(kLeaf);
        p.drawPath(leaf);
        p.setPen(QPen(kLeafDark, 1.0));
        p.drawLine(QPointF(side * 2, -8.5), QPointF(side * 15, -12.5));
    }
    p.restore();

    // Body: an egg, lighter towards the top left.
    QPainterPath body;
    body.moveTo(centre.x(), centre.y() - h / 2);
    body.cubicTo(centre.x() + w * 0.62, centre.y() - h / 2, centre.x() + w * 0.56, centre.y() + h / 2,
                 centre.x(), centre.y() + h / 2);
    body.cubicTo(centre.x() - w * 0.56, centre.y() + h / 2, centre.x() - w * 0.62, centre.y() - h / 2,
                 centre.x(), centre.y() - h / 2);
    QRadialGradient fill(centre + QPointF(-w * 0.2, -h * 0.25), w * 0.8);
    fill.setColorAt(0, kBodyLight);
    fill.setColorAt(1, kBodyDark);
    p.setPen(QPen(kOutline, 2.4));
    p.setBrush(fill);
    p.drawPath(body);

    // Belly patch and a gloss highlight.
    p.setPen(Qt::NoPen);
    p.setBrush(kBelly);
    p.drawEllipse(QPointF(centre.x(), centre.y() + h * 0.24), w * 0.27, h * 0.2);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QPointF(centre.x() - w * 0.22, centre.y() - h * 0.28), w * 0.1, h * 0.07);

    // Face.
    const QPointF eyeL(centre.x() - 10, centre.y() - h * 0.1);
    const QPointF eyeR(centre.x() + 10, centre.y() - h * 0.1);
    DrawEye(p, eyeL, pose);
    DrawEye(p, eyeR, pose);
    p.setPen(Qt::NoPen);
    p.setBrush(kCheek);
    p.drawEllipse(eyeL + QPointF(-5, 11), 4.5, 2.8);
    p.drawEllipse(eyeR + QPointF(5, 11), 4.5, 2.8);
    const QPointF mouth(centre.x(), centre.y() + h * 0.06);
    DrawMouth(p, mouth, pose);

    DrawArm(p, shoulderR, pose.armRight, true, pose);

    // Gum bubble in front of the mouth, or its burst.
    if (pose.gum > 0) {
        const QPointF g = mouth + QPointF(0, 2 - pose.gum * 0.35);
        QRadialGradient gf(g + QPointF(-pose.gum * 0.3, -pose.gum * 0.3), pose.gum * 1.2);
        gf.setColorAt(0, kGum.lighter(125));
        gf.setColorAt(1, kGum);
        p.setPen(QPen(kGumDark, 1.8));
        p.setBrush(gf);
        p.drawEllipse(g, pose.gum, pose.gum * 0.95);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawEllipse(g + QPointF(-pose.gum * 0.4, -pose.gum * 0.4), pose.gum * 0.18, pose.gum * 0.12);
    }
    if (pose.burst) {
        p.setPen(QPen(kGumDark, 2.6, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 10; ++i) {
            const double a = i * 2 * M_PI / 10 + 0.2;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(mouth + d * 24, mouth + d * 34);
        }
        p.setPen(QPen(kGumDark, 1.4));
        p.setBrush(kGum);
        for (const QPointF& bit : {QPointF(-12, 3), QPointF(10, 5), QPointF(-3, 7), QPointF(14, -4)})
            p.drawEllipse(mouth + bit, 3.2, 2.4);
    }
    p.restore();

    for (const Sparkle& s : pose.sparkles)
        DrawSparkle(p, s);
    return img;
}

// Standing still, the body and face in one place: the pose Sprout talks in.
Pose TalkPose(int frame)
{
    Pose pose;
    pose.look = QPointF(0, 0.5);
    pose.leaf = 6 * std::sin(frame * M_PI / 2);
    pose.armLeft = 20 + (frame % 2) * 10;
    pose.armRight = 20 + ((frame + 1) % 2) * 14;
    return pose;
}

} // namespace

QList<QImage> TalkFrames(const Render& r)
{
    QList<QImage> frames;
    for (int i = 0; i < 4; ++i)
        frames << Draw(TalkPose(i), r);
    return frames;
}

QList<QImage> MouthShapes(const Render& r)
{
    QList<QImage> shapes;
    for (int shape = 0; shape < 9; ++shape) {
        Pose pose = TalkPose(0);
        pose.mouth = Mouth::Speaking;
        pose.shape = shape;
        shapes << art::CutMouth(Draw(pose, r), QRect(kMouthLeft, kMouthTop, kMouthWidth, kMouthHeight), r);
    }
    return shapes;
}

QList<QImage> RunFrames(const Render& r)
{
    // One bouncy hop per cycle: crouch, take off stretched, float, land squashed, recover.
    struct Key {
        double hop, squash;
    };
    const Key keys[] = {{0, 0.84}, {7, 1.12}, {19, 1.05}, {25, 1.0}, {20, 1.02}, {8, 1.08}, {0, 0.86}, {0, 0.96}};
    QList<QImage> frames;
    const int n = static_cast<int>(std::size(keys));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        Pose pose;
        pose.hop = keys[i].hop;
        pose.squash = keys[i].squash;
        pose.stepPhase = pose.hop > 0 ? 0 : std::sin(t * 2 * M_PI);
        pose.lean = 7;
        pose.leaf = pose.hop > 0 ? 14 * std::sin(t * M_PI) - 4 : -10;
        // Arms fly up in the air and hang low on landing.
        pose.armLeft = 30 + pose.hop * 2.2;
        pose.armRight = 30 + pose.hop * 2.2;
        pose.look = QPointF(2.5, pose.hop > 15 ? -1.5 : 0.5);
        pose.mouth = pose.hop > 15 ? Mouth::Grin : Mouth::Smile;
        pose.eyes = keys[i].squash < 0.9 ? Eyes::Happy : Eyes::Open;
        pose.speedLines = pose.hop > 0;
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> PengFrames(const Render& r)
{
    QList<QImage> frames;
    // The bubble grows with a pucker, bursts, and Sprout blinks and laughs it off.
    const double sizes[] = {0, 5, 9, 13, 17, 21};
    for (double g : sizes) {
        Pose pose;
        pose.mouth = g > 0 ? Mouth::Pucker : Mouth::Smile;
        pose.gum = g;
        pose.look = QPointF(0, 2.5);
        pose.armLeft = 15;
        pose.armRight = 15;
        pose.squash = 1.0 + g * 0.002;
        frames << Draw(pose, r);
    }
    {
        Pose burst;
        burst.burst = true;
        burst.eyes = Eyes::Closed;
        burst.mouth = Mouth::Open;
        burst.squash = 0.9;
        burst.armLeft = 70;
        burst.armRight = 70;
        frames << Draw(burst, r);
    }
    {
        Pose wide;
        wide.eyes = Eyes::Wide;
        wide.mouth = Mouth::Open;
        wide.squash = 1.06;
        wide.hop = 4;
        wide.armLeft = 90;
        wide.armRight = 90;
        wide.leaf = 10;
        frames << Draw(wide, r);
    }
    {
        Pose laugh;
        laugh.eyes = Eyes::Happy;
        laugh.mouth = Mouth::Grin;
        laugh.armLeft = 40;
        laugh.armRight = 40;
        laugh.leaf = -6;
        frames << Draw(laugh, r);
    }
    {
        Pose done;
        done.mouth = Mouth::Smile;
        done.armLeft = 20;
        done.armRight = 20;
        frames << Draw(done, r);
    }
    return frames;
}

QList<QImage> HokusFrames(const Render& r)
{
    QList<QImage> frames;
    // Raise the wand, two swishes, a burst of sparkles that rises into a golden star.
    const double armSteps[] = {45, 70, 110, 150, 120, 160, 130, 150, 150, 150, 140, 30};
    const int n = static_cast<int>(std::size(armSteps));
    for (int i = 0; i < n; ++i) {
        Pose pose;
        pose.x = 50; // room on the right for the wand and its sparkles
        pose.wand = i < n - 1;
        pose.armRight = armSteps[i];
        pose.wandTilt = i % 2 ? 15 : -10;
        pose.look = QPointF(3, -3);
        pose.mouth = i >= 6 ? Mouth::Grin : Mouth::Smile;
        pose.eyes = i == 5 ? Eyes::Closed : Eyes::Open;
        pose.armLeft = i >= 8 ? 60 : 25;
        if (i >= 6 && i < n - 1) {
            // Sparkles spiral out of the wand's tip and drift upwards.
            const int k = i - 6;
            for (int s = 0; s < 6; ++s) {
                const double a = s * 1.05 + k * 0.7;
                const double radius = 8 + k * 7;
                const QPointF c(90, 32 - k * 3);
                const QColor col = s % 3 == 0 ? kGold : (s % 3 == 1 ? QColor(150, 220, 255) : QColor(255, 170, 230));
                pose.sparkles << Sparkle{c + QPointF(std::cos(a) * radius, std::sin(a) * radius * 0.7),
                                         6.0 - k * 0.5, col};
            }
        }
        if (i >= 9) {
            const double size = i == n - 1 ? 12 : 9 + (i - 9) * 2;
            pose.sparkles << Sparkle{QPointF(92, 20), size, kGold};
        }
        if (i == n - 1) {
            pose.eyes = Eyes::Happy;
            pose.mouth = Mouth::Grin;
            pose.armRight = 30;
            pose.sparkles << Sparkle{QPointF(78, 14), 4, QColor(150, 220, 255)}
                          << Sparkle{QPointF(108, 30), 4, QColor(255, 170, 230)};
        }
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> EndingFrames(const Render& r)
{
    QList<QImage> frames;
    // Lifts a hand, waves three times with a tilting body, and keeps the hand up at the end.
    const double arm[] = {20, 80, 140, 160, 130, 160, 130, 160, 145, 150};
    const int n = static_cast<int>(std::size(arm));
    for (int i = 0; i < n; ++i) {
        Pose pose;
        pose.armRight = arm[i];
        pose.lean = i >= 2 ? (arm[i] > 150 ? -4 : 3) : 0;
        pose.eyes = i >= 2 && i < n - 1 ? Eyes::Happy : Eyes::Open;
        pose.mouth = i >= 2 ? Mouth::Grin : Mouth::Smile;
        pose.leaf = pose.lean * 2;
        pose.look = QPointF(1, 0);
        frames << Draw(pose, r);
    }
    return frames;
}

} // namespace sprout

namespace sprout {

QList<QImage> WalkFrames(Direction towards, const Render& r)
{
    // Six steps per cycle: the feet trade places, the body bobs on every step and leans
    // into the walk; eyes look where it goes.
    const int n = 6;
    QList<QImage> frames;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double swing = std::sin(t * 2 * M_PI);
        Pose pose;
        pose.stepPhase = swing;
        pose.hop = std::abs(swing) * 2.5;
        pose.squash = 1.0 + std::abs(swing) * 0.03;
        pose.armLeft = 22 + 14 * swing;
        pose.armRight = 22 - 14 * swing;
        pose.leaf = -6 * swing;
        switch (towards) {
        case Direction::Right:
            pose.lean = 6;
            pose.look = QPointF(3, 0);
            pose.leaf -= 8;
            break;
        case Direction::Left:
            pose.lean = -6;
            pose.look = QPointF(-3, 0);
            pose.leaf += 8;
            break;
        case Direction::Up:
            pose.look = QPointF(0, -3.5);
            pose.squash += 0.03; // reaching upwards
            break;
        case Direction::Down:
            pose.look = QPointF(0, 3);
            pose.squash -= 0.03;
            pose.mouth = Mouth::Flat; // minding its step
            break;
        }
        if (i == 0)
            pose.mouth = Mouth::Smile;
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> GestureFrames(Direction towards, const Render& r)
{
    // Plain, arm rising, pointing, pointing with a lean and a grin, arm lowering.
    const double raise[] = {0, 0.5, 1.0, 1.0, 0.45};
    QList<QImage> frames;
    for (int i = 0; i < 5; ++i) {
        const double k = raise[i];
        Pose pose;
        pose.x = towards == Direction::Right ? 56 : (towards == Direction::Left ? 72 : 64);
        const bool emphasis = i == 3;
        double arm = 20;
        switch (towards) {
        case Direction::Right:
        case Direction::Left:
            arm = 20 + k * 75; // level with the shoulder
            pose.look = QPointF(towards == Direction::Right ? 3.5 : -3.5, -0.5) * k;
            pose.lean = (towards == Direction::Right ? 5 : -5) * k * (emphasis ? 1.6 : 1.0);
            break;
        case Direction::Up:
            arm = 20 + k * 150; // straight up
            pose.look = QPointF(1, -3.5) * k;
            pose.squash = 1.0 + 0.05 * k;
            pose.hop = emphasis ? 3 : 0;
            break;
        case Direction::Down:
            arm = 20 + k * 25; // down and out, the body bent over
            pose.look = QPointF(1.5, 3.5) * k;
            pose.lean = 8 * k;
            pose.squash = 1.0 - 0.06 * k;
            break;
        }
        if (towards == Direction::Left)
            pose.armLeft = arm;
        else
            pose.armRight = arm;
        pose.mouth = emphasis ? Mouth::Grin : (k > 0.9 ? Mouth::Open : Mouth::Smile);
        pose.eyes = emphasis ? Eyes::Wide : Eyes::Open;
        pose.leaf = pose.lean;
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> IdleBlinkFrames(const Render& r)
{
    // Looks left, blinks, looks right, blinks again, back to the front.
    const struct {
        QPointF look;
        Eyes eyes;
    } keys[] = {{{0, 0}, Eyes::Open},       {{-3.5, 0}, Eyes::Open}, {{-3.5, 0}, Eyes::Closed},
                {{-3.5, 0}, Eyes::Open},    {{3.5, -1}, Eyes::Open}, {{3.5, -1}, Eyes::Closed},
                {{0, 0}, Eyes::Closed}};
    QList<QImage> frames;
    for (const auto& key : keys) {
        Pose pose;
        pose.look = key.look;
        pose.eyes = key.eyes;
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> IdleStretchFrames(const Render& r)
{
    // Arms go up, the body stretches tall with a wide yawn, then settles with a happy sigh.
    const double arms[] = {20, 70, 140, 165, 165, 100, 30};
    const double stretch[] = {1.0, 1.04, 1.1, 1.14, 1.12, 1.0, 0.94};
    QList<QImage> frames;
    for (int i = 0; i < 7; ++i) {
        Pose pose;
        pose.armLeft = arms[i];
        pose.armRight = arms[i];
        pose.squash = stretch[i];
        pose.eyes = i >= 2 && i <= 4 ? Eyes::Closed : (i == 6 ? Eyes::Happy : Eyes::Open);
        pose.mouth = i >= 2 && i <= 4 ? Mouth::Open : (i == 6 ? Mouth::Smile : Mouth::Flat);
        pose.leaf = i >= 2 && i <= 4 ? 0 : (i % 2 ? 6 : -6);
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> IdleSwayFrames(const Render& r)
{
    // Hums a little tune: the body rocks side to side, the leaf swinging after it.
    const int n = 8;
    QList<QImage> frames;
    for (int i = 0; i < n; ++i) {
        const double s = std::sin(static_cast<double>(i) / n * 2 * M_PI);
        Pose pose;
        pose.lean = 6 * s;
        pose.leaf = -14 * s;
        pose.eyes = Eyes::Happy;
        pose.mouth = i % 2 ? Mouth::Pucker : Mouth::Smile;
        pose.armLeft = 25 - 8 * s;
        pose.armRight = 25 + 8 * s;
        pose.stepPhase = s * 0.5;
        frames << Draw(pose, r);
    }
    return frames;
}

} // namespace sprout
