// SPDX-License-Identifier: MIT
#include "pim.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace pim {

namespace {

using art::DrawSparkle;
using art::Sparkle;

const QColor kOutline(122, 58, 34);
const QColor kBodyLight(255, 206, 128);
const QColor kBodyDark(240, 132, 50);
const QColor kFace(255, 242, 218);
const QColor kWing(226, 104, 44);
const QColor kWingLight(250, 160, 84);
const QColor kTuft(214, 76, 52);
const QColor kTuftLight(246, 128, 82);
const QColor kBeak(255, 196, 54);
const QColor kBeakDark(222, 138, 24);
const QColor kInside(128, 36, 50);
const QColor kTongue(250, 124, 134);
const QColor kEye(46, 30, 40);
const QColor kCheek(255, 120, 130, 140);
const QColor kFeet(206, 112, 44);
const QColor kHeart(240, 70, 100);
const QColor kNote(120, 90, 200);
const QColor kGold(255, 210, 70);

enum class Eyes { Open, Closed, Wide, Happy };
enum class Beak { Smile, Open, Grin, Whistle, Flat, Speaking };

struct Note {
    QPointF at;
    double size;
    double tilt;
};

struct Feather {
    QPointF at;
    double size;
    double angle;
};

// Everything that changes from frame to frame.
struct Pose {
    double x = 64;          // centre of the body
    double hop = 0;         // lift above the ground, pixels
    double squash = 1.0;    // < 1 flattened, > 1 stretched
    double puff = 1.0;      // fluffed up: > 1 rounder and larger
    double lean = 0;        // degrees, positive leans right
    double facing = 0;      // -1 turned left .. 1 turned right: the face slides, the tail shows
    Eyes eyes = Eyes::Open;
    QPointF look;           // eye offset
    Beak beak = Beak::Smile;
    int shape = 0;          // the beak shape while speaking (Beak::Speaking), 0 .. 8
    double wingLeft = 14;   // degrees from hanging down, outwards
    double wingRight = 14;
    bool pointLeft = false; // the wing tip's long feather held out like a finger
    bool pointRight = false;
    double tuft = 0;        // tuft sway, degrees
    double stepPhase = 0;   // feet: -1 .. 1, which foot is forward
    bool dangle = false;    // in flight: the feet hang and toes point down
    double blush = 1.0;
    QList<Sparkle> sparkles;
    QList<Sparkle> sparklesBehind; // the far side of a ring round the body
    QList<Note> notes;
    QList<Feather> feathers;
    double heart = 0;       // size of a heart above the head
    bool speedLines = false;
};

constexpr double kGround = 120;
constexpr double kLegs = 9;
constexpr double kBodyW = 74;
constexpr double kBodyH = 60;

void DrawFeather(QPainter& p, const Feather& f)
{
    p.save();
    p.translate(f.at);
    p.rotate(f.angle);
    p.scale(f.size / 10.0, f.size / 10.0);
    QPainterPath vane;
    vane.moveTo(0, -10);
    vane.cubicTo(5, -6, 5, 4, 0, 10);
    vane.cubicTo(-5, 4, -5, -6, 0, -10);
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(kWingLight);
    p.drawPath(vane);
    p.setPen(QPen(kOutline, 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -7), QPointF(0, 13));
    p.restore();
}

void DrawNote(QPainter& p, const Note& n)
{
    // A quaver: an oval head, a stem and a flag.
    p.save();
    p.translate(n.at);
    p.rotate(n.tilt);
    const double s = n.size;
    p.setPen(Qt::NoPen);
    p.setBrush(kNote);
    p.save();
    p.rotate(-20);
    p.drawEllipse(QPointF(0, 0), s * 0.42, s * 0.3);
    p.restore();
    p.setPen(QPen(kNote, s * 0.14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.36, -s * 0.08), QPointF(s * 0.36, -s * 1.25));
    p.setBrush(Qt::NoBrush);
    QPainterPath flag;
    flag.moveTo(s * 0.36, -s * 1.25);
    flag.cubicTo(s * 0.5, -s * 0.9, s * 1.0, -s * 0.9, s * 0.8, -s * 0.45);
    p.drawPath(flag);
    p.restore();
}

void DrawHeart(QPainter& p, QPointF c, double size)
{
    QPainterPath heart;
    heart.moveTo(c + QPointF(0, size * 0.9));
    heart.cubicTo(c + QPointF(-size * 1.3, -size * 0.1), c + QPointF(-size * 0.7, -size * 1.1),
                  c + QPointF(0, -size * 0.45));
    heart.cubicTo(c + QPointF(size * 0.7, -size * 1.1), c + QPointF(size * 1.3, -size * 0.1),
                  c + QPointF(0, size * 0.9));
    p.setPen(QPen(kHeart.darker(140), 1.6));
    p.setBrush(kHeart);
    p.drawPath(heart);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(c + QPointF(-size * 0.45, -size * 0.35), size * 0.18, size * 0.13);
}

// A short round wing hanging from the shoulder; angles open outwards. A pointing wing
// holds its long tip feather out like a finger.
void DrawWing(QPainter& p, QPointF shoulder, double angleDeg, bool right, bool pointing)
{
    p.save();
    p.translate(shoulder);
    p.rotate(right ? -angleDeg : angleDeg);
    // Drawn hanging along +y, the leading edge on the outer side.
    const double o = right ? 1 : -1;
    if (pointing) {
        QPainterPath finger;
        finger.moveTo(-3.2, 16);
        finger.cubicTo(-3.8, 24, -2.2, 31, 0, 32);
        finger.cubicTo(2.2, 31, 3.8, 24, 3.2, 16);
        finger.closeSubpath();
        p.setPen(QPen(kOutline, 1.8));
        p.setBrush(kWing);
        p.drawPath(finger);
    }
    QPainterPath wing;
    wing.moveTo(-8, 0);
    wing.cubicTo(-10, 10, -6 + o * 2, 20, 0, 25);
    wing.cubicTo(6 + o * 2, 20, 10, 10, 8, 0);
    wing.cubicTo(8, -9, -8, -9, -8, 0);
    QLinearGradient fill(QPointF(0, -6), QPointF(0, 24));
    fill.setColorAt(0, kWing);
    fill.setColorAt(1, kWingLight);
    p.setPen(QPen(kOutline, 2.0));
    p.setBrush(fill);
    p.drawPath(wing);
    // Feather tips.
    p.setPen(QPen(kOutline, 1.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-3.5, 13), QPointF(-2.5, 20));
    p.drawLine(QPointF(3.5, 13), QPointF(2.5, 20));
    p.restore();
}

void DrawEyeShape(QPainter& p, QPointF c, const Pose& pose)
{
    switch (pose.eyes) {
    case Eyes::Closed:
        p.setPen(QPen(kEye, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - 6, c.y() - 3, 12, 8), 200 * 16, 140 * 16);
        return;
    case Eyes::Happy:
        p.setPen(QPen(kEye, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - 6, c.y() - 2, 12, 10), 20 * 16, 140 * 16);
        return;
    case Eyes::Open:
    case Eyes::Wide: {
        // Big dark button eyes that move where they look, with two glints.
        const bool wide = pose.eyes == Eyes::Wide;
        const QPointF e = c + pose.look;
        const double rx = wide ? 6.6 : 5.6, ry = wide ? 7.8 : 6.8;
        p.setPen(Qt::NoPen);
        p.setBrush(kEye);
        p.drawEllipse(e, rx, ry);
        p.setBrush(Qt::white);
        p.drawEllipse(e + QPointF(-rx * 0.32, -ry * 0.38), rx * 0.34, rx * 0.34);
        p.drawEllipse(e + QPointF(rx * 0.38, ry * 0.34), rx * 0.15, rx * 0.15);
        return;
    }
    }
}

// An eye drawn `size` times as large about its centre: the far eye of a turned face.
void DrawEye(QPainter& p, QPointF c, double size, const Pose& pose)
{
    p.save();
    p.translate(c);
    p.scale(size, size);
    p.translate(-c);
    DrawEyeShape(p, c, pose);
    p.restore();
}

// The beak: an upper half over a lower one that drops by `open`; the mouth inside shows
// between them. `w` is half the beak's width.
void DrawBeakOpen(QPainter& p, QPointF c, double open, double w, bool tongue, bool tongueUp, bool pressed)
{
    const double lw = w * 0.78;
    if (open > 1.2) {
        QPainterPath inside;
        inside.moveTo(c + QPointF(-w * 0.9, 0));
        inside.cubicTo(c + QPointF(-lw, open * 0.7), c + QPointF(-lw * 0.6, open + 3), c + QPointF(0, open + 3.5));
        inside.cubicTo(c + QPointF(lw * 0.6, open + 3), c + QPointF(lw, open * 0.7), c + QPointF(w * 0.9, 0));
        inside.closeSubpath();
        p.setPen(QPen(kOutline, 1.6));
        p.setBrush(kInside);
        p.drawPath(inside);
        if (tongue) {
            p.save();
            p.setClipPath(inside);
            p.setPen(Qt::NoPen);
            p.setBrush(kTongue);
            if (tongueUp)
                p.drawEllipse(c + QPointF(0, open * 0.45), w * 0.42, 2.2);
            else
                p.drawEllipse(c + QPointF(0, open + 2.5), w * 0.5, 2.8);
            p.restore();
        }
    }
    // Lower half.
    QPainterPath lower;
    const double ly = open + (pressed ? 0.5 : 1.5);
    lower.moveTo(c + QPointF(-lw, ly - 1.5));
    lower.cubicTo(c + QPointF(-lw * 0.5, ly + 4), c + QPointF(lw * 0.5, ly + 4), c + QPointF(lw, ly - 1.5));
    lower.cubicTo(c + QPointF(lw * 0.4, ly + 0.8), c + QPointF(-lw * 0.4, ly + 0.8), c + QPointF(-lw, ly - 1.5));
    p.setPen(QPen(kOutline, 1.6));
    p.setBrush(kBeakDark);
    p.drawPath(lower);
    // Upper half: a rounded top that comes to a small point below.
    QPainterPath upper;
    upper.moveTo(c + QPointF(-w, 0.5));
    upper.cubicTo(c + QPointF(-w * 0.9, -6.5), c + QPointF(w * 0.9, -6.5), c + QPointF(w, 0.5));
    upper.cubicTo(c + QPointF(w * 0.5, 1.5), c + QPointF(w * 0.2, 3.2), c + QPointF(0, 4.6));
    upper.cubicTo(c + QPointF(-w * 0.2, 3.2), c + QPointF(-w * 0.5, 1.5), c + QPointF(-w, 0.5));
    QLinearGradient fill(c + QPointF(0, -6), c + QPointF(0, 4));
    fill.setColorAt(0, kBeak.lighter(112));
    fill.setColorAt(1, kBeak);
    p.setPen(QPen(kOutline, 1.8));
    p.setBrush(fill);
    p.drawPath(upper);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(c + QPointF(-w * 0.35, -2.8), w * 0.22, 1.1);
}

// Corners of the beak that curl up: Pim's smile.
void DrawSmileCorners(QPainter& p, QPointF c, double w)
{
    p.setPen(QPen(kOutline, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - w - 4.5, c.y() - 3.5, 5, 5), 180 * 16, 90 * 16);
    p.drawArc(QRectF(c.x() + w - 0.5, c.y() - 3.5, 5, 5), 270 * 16, 90 * 16);
}

// The beak shapes of speech, in the order of the speech engine's shapes: rest, A/I, E, O,
// U/W, M/B/P, F/V, L/TH, other consonants.
void DrawSpeakingBeak(QPainter& p, QPointF c, int shape)
{
    switch (shape) {
    case 0: // rest: closed, smiling
        DrawBeakOpen(p, c, 0, 7, false, false, false);
        DrawSmileCorners(p, c, 7);
        break;
    case 1: // A, I: wide open, the tongue low
        DrawBeakOpen(p, c, 9, 7.5, true, false, false);
        break;
    case 2: // E: spread, half open
        DrawBeakOpen(p, c, 5, 9, true, false, false);
        break;
    case 3: // O: round
        DrawBeakOpen(p, c, 8, 5.6, false, false, false);
        break;
    case 4: // U, W: small and narrow
        DrawBeakOpen(p, c, 3.4, 4.6, false, false, false);
        break;
    case 5: // M, B, P: pressed shut
        DrawBeakOpen(p, c, 0, 7.5, false, false, true);
        break;
    case 6: // F, V: barely open, the upper half over the lower
        DrawBeakOpen(p, c, 2, 7, false, false, true);
        break;
    case 7: // L, TH: open, the tongue up
        DrawBeakOpen(p, c, 6.5, 7, true, true, false);
        break;
    default: // other consonants: a little open
        DrawBeakOpen(p, c, 3.5, 7, false, false, false);
        break;
    }
}

void DrawBeak(QPainter& p, QPointF c, const Pose& pose)
{
    switch (pose.beak) {
    case Beak::Smile:
        DrawBeakOpen(p, c, 0, 7, false, false, false);
        DrawSmileCorners(p, c, 7);
        break;
    case Beak::Grin:
        DrawBeakOpen(p, c, 7, 8.5, true, false, false);
        DrawSmileCorners(p, c, 8.5);
        break;
    case Beak::Open:
        DrawBeakOpen(p, c, 8, 6, false, false, false);
        break;
    case Beak::Whistle:
        DrawBeakOpen(p, c, 2.6, 4.4, false, false, false);
        break;
    case Beak::Flat:
        DrawBeakOpen(p, c, 0, 7, false, false, true);
        break;
    case Beak::Speaking:
        DrawSpeakingBeak(p, c, pose.shape);
        break;
    }
}

QImage Draw(const Pose& pose, const Render& r)
{
    QImage img = art::NewFrame(r);
    QPainter p(&img);
    art::Begin(p, r);

    const double h = kBodyH * pose.squash * pose.puff;
    const double w = kBodyW / std::sqrt(pose.squash) * pose.puff;
    const double bottom = kGround - kLegs - pose.hop;
    const QPointF centre(pose.x, bottom - h / 2);

    // Shadow on the ground, smaller while the body is in the air.
    const double shadow = 1.0 - std::min(pose.hop, 30.0) / 60.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 38));
    p.drawEllipse(QPointF(pose.x, kGround + 1), 28 * shadow * pose.puff, 4.5 * shadow);

    if (pose.speedLines) {
        p.setPen(QPen(QColor(190, 160, 140), 2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(pose.x - w / 2 - 10 - 6 * i, centre.y() - 8 + 10 * i),
                       QPointF(pose.x - w / 2 - 3 - 6 * i, centre.y() - 8 + 10 * i));
    }

    // Legs and three-toed feet; in flight they hang below the body.
    for (int side : {-1, 1}) {
        const double fx = pose.x + side * 12 + pose.stepPhase * side * 5 + pose.facing * 3;
        const double lift = pose.hop > 0 || pose.dangle ? 0 : std::max(0.0, pose.stepPhase * side) * 5;
        const QPointF hip(fx, bottom - 3);
        const QPointF ankle = pose.dangle ? QPointF(fx, bottom + 7) : QPointF(fx, kGround - 3 - lift);
        p.setPen(QPen(kOutline, 4.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(hip, ankle);
        p.setPen(QPen(kFeet, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(hip, ankle);
        const double spread = pose.dangle ? 0.5 : 1.0;
        for (int toe = -1; toe <= 1; ++toe) {
            const double a = qDegreesToRadians(toe * 38.0 * spread + pose.facing * 30);
            const QPointF tip = ankle + QPointF(std::sin(a) * 6.5, pose.dangle ? 5.5 : std::cos(a) * 3.0);
            p.setPen(QPen(kOutline, 4.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(ankle, tip);
            p.setPen(QPen(kFeet, 2.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(ankle, tip);
        }
    }

    for (const Sparkle& s : pose.sparklesBehind)
        DrawSparkle(p, s);

    p.save();
    p.translate(centre.x(), bottom);
    p.rotate(pose.lean);
    p.translate(-centre.x(), -bottom);

    // The tail fans out behind, on the side Pim turns away from.
    if (std::abs(pose.facing) > 0.05) {
        const double side = pose.facing > 0 ? -1 : 1;
        const QPointF base(centre.x() + side * w * 0.4, centre.y() + h * 0.16);
        for (int k : {1, -1, 0}) {
            p.save();
            p.translate(base);
            p.rotate(side * (68 + k * 18) * std::min(1.0, std::abs(pose.facing) * 1.5));
            const double len = k == 0 ? 24 : 20;
            QPainterPath tail;
            tail.moveTo(-4.5, 0);
            tail.cubicTo(-6.5, -len * 0.5, -5, -len, 0, -len);
            tail.cubicTo(5, -len, 6.5, -len * 0.5, 4.5, 0);
            tail.closeSubpath();
            QLinearGradient fill(QPointF(0, 0), QPointF(0, -len));
            fill.setColorAt(0, kWing);
            fill.setColorAt(1, kWingLight);
            p.setPen(QPen(kOutline, 1.8));
            p.setBrush(fill);
            p.drawPath(tail);
            p.restore();
        }
    }

    // Tuft: three curled feathers on top of the head, swaying.
    const QPointF top(centre.x() - pose.facing * 2, centre.y() - h / 2 + 4);
    p.save();
    p.translate(top);
    p.rotate(pose.tuft - pose.facing * 8);
    for (int k : {-1, 1, 0}) {
        p.save();
        p.rotate(k * 24);
        const double len = k == 0 ? 20 : 15;
        QPainterPath feather;
        feather.moveTo(-3.5, 0);
        feather.cubicTo(-6, -len * 0.5, -3, -len * 0.9, 2, -len);
        feather.cubicTo(5, -len * 1.02, 6.5, -len * 0.8, 4.5, -len * 0.72);
        feather.cubicTo(3, -len * 0.6, 5, -len * 0.3, 3.5, 0);
        feather.closeSubpath();
        QLinearGradient fill(QPointF(0, 0), QPointF(0, -len));
        fill.setColorAt(0, kTuft);
        fill.setColorAt(1, kTuftLight);
        p.setPen(QPen(kOutline, 1.7));
        p.setBrush(fill);
        p.drawPath(feather);
        p.restore();
    }
    p.restore();

    // Turned to a side, the wing on that side goes round behind the body.
    const QPointF shoulderL(centre.x() - w * 0.43, centre.y() + h * 0.02);
    const QPointF shoulderR(centre.x() + w * 0.43, centre.y() + h * 0.02);
    const bool leftBehind = pose.facing < -0.5, rightBehind = pose.facing > 0.5;
    if (leftBehind)
        DrawWing(p, shoulderL + QPointF(4, 0), pose.wingLeft, false, pose.pointLeft);
    if (rightBehind)
        DrawWing(p, shoulderR - QPointF(4, 0), pose.wingRight, true, pose.pointRight);

    // Body: a round puff, lighter towards the top left.
    const QRectF bodyRect(centre.x() - w / 2, centre.y() - h / 2, w, h);
    QRadialGradient fill(centre + QPointF(-w * 0.18, -h * 0.28), w * 0.78);
    fill.setColorAt(0, kBodyLight);
    fill.setColorAt(1, kBodyDark);
    p.setPen(QPen(kOutline, 2.4));
    p.setBrush(fill);
    p.drawEllipse(bodyRect);

    // A cream face mask around the eyes, running down into the breast, and a gloss.
    // Turned to a side, the face slides that way and the far eye comes closer and smaller.
    const double turn = std::abs(pose.facing);
    const QPointF face = centre + QPointF(pose.facing * 7, 0);
    const double apart = 11 * (1 - 0.2 * turn);
    const QPointF eyeL(face.x() - apart, face.y() - h * 0.13);
    const QPointF eyeR(face.x() + apart, face.y() - h * 0.13);
    const double sizeL = pose.facing < 0 ? 1 - 0.14 * turn : 1.0;
    const double sizeR = pose.facing > 0 ? 1 - 0.14 * turn : 1.0;
    QPainterPath mask;
    mask.addEllipse(eyeL + QPointF(-1, 0.5), 11.5 * sizeL, 11 * sizeL);
    mask.addEllipse(eyeR + QPointF(1, 0.5), 11.5 * sizeR, 11 * sizeR);
    mask.addEllipse(QPointF(face.x(), centre.y() + h * 0.22), w * 0.3, h * 0.27);
    mask.setFillRule(Qt::WindingFill);
    p.save();
    p.setClipPath([&] {
        QPainterPath clip;
        clip.addEllipse(bodyRect.adjusted(1.5, 1.5, -1.5, -1.5));
        return clip;
    }());
    p.setPen(Qt::NoPen);
    p.setBrush(kFace);
    p.drawPath(mask.simplified());
    // Little feather marks on the breast.
    p.setPen(QPen(QColor(236, 196, 150), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (const QPointF& v : {QPointF(-7, 0.24), QPointF(5, 0.3), QPointF(-1, 0.37)}) {
        const QPointF at(face.x() + v.x(), centre.y() + h * v.y());
        p.drawPolyline(QPolygonF{at + QPointF(-2.5, -1.5), at + QPointF(0, 1), at + QPointF(2.5, -1.5)});
    }
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QPointF(centre.x() - w * 0.3, centre.y() - h * 0.3), w * 0.08, h * 0.06);

    // Face.
    DrawEye(p, eyeL, sizeL, pose);
    DrawEye(p, eyeR, sizeR, pose);
    p.setPen(Qt::NoPen);
    QColor cheek = kCheek;
    cheek.setAlphaF(std::min(1.0, kCheek.alphaF() * pose.blush));
    p.setBrush(cheek);
    p.drawEllipse(eyeL + QPointF(-6, 10), 4.8 * std::sqrt(pose.blush), 2.8);
    p.drawEllipse(eyeR + QPointF(6, 10), 4.8 * std::sqrt(pose.blush), 2.8);
    DrawBeak(p, QPointF(face.x() + pose.facing * 3, face.y() + 6), pose);

    // Wings in front of the body's sides.
    if (!leftBehind)
        DrawWing(p, shoulderL, pose.wingLeft, false, pose.pointLeft);
    if (!rightBehind)
        DrawWing(p, shoulderR, pose.wingRight, true, pose.pointRight);
    p.restore();

    for (const Feather& f : pose.feathers)
        DrawFeather(p, f);
    for (const Note& n : pose.notes)
        DrawNote(p, n);
    for (const Sparkle& s : pose.sparkles)
        DrawSparkle(p, s);
    if (pose.heart > 0)
        DrawHeart(p, QPointF(pose.x, 20), pose.heart);
    return img;
}

// Standing still, the body and face in one place: the pose Pim talks in.
Pose TalkPose(int frame)
{
    Pose pose;
    pose.tuft = 7 * std::sin(frame * M_PI / 2);
    pose.wingLeft = 14 + (frame % 2) * 14;
    pose.wingRight = 14 + ((frame + 1) % 2) * 20;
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
        pose.beak = Beak::Speaking;
        pose.shape = shape;
        shapes << art::CutMouth(Draw(pose, r), QRect(kMouthLeft, kMouthTop, kMouthWidth, kMouthHeight), r);
    }
    return shapes;
}

QList<QImage> RunFrames(const Render& r)
{
    // Hops along flapping: crouch, take off with the wings down, float with them up, land.
    struct Key {
        double hop, squash, wings;
    };
    const Key keys[] = {{0, 0.86, 30}, {8, 1.1, 20}, {18, 1.04, 120}, {24, 1.0, 150},
                        {19, 1.02, 70}, {8, 1.06, 120}, {0, 0.86, 40},  {0, 0.96, 30}};
    QList<QImage> frames;
    const int n = static_cast<int>(std::size(keys));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        Pose pose;
        pose.hop = keys[i].hop;
        pose.squash = keys[i].squash;
        pose.stepPhase = pose.hop > 0 ? 0 : std::sin(t * 2 * M_PI);
        pose.dangle = pose.hop > 10;
        pose.lean = 8;
        pose.facing = 0.7;
        pose.tuft = pose.hop > 0 ? -16 * std::sin(t * M_PI) : -6;
        pose.wingLeft = keys[i].wings;
        pose.wingRight = keys[i].wings;
        pose.look = QPointF(2, pose.hop > 15 ? -1.5 : 0.5);
        pose.beak = pose.hop > 15 ? Beak::Grin : Beak::Smile;
        pose.eyes = keys[i].squash < 0.9 ? Eyes::Happy : Eyes::Open;
        pose.speedLines = pose.hop > 0;
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> PengFrames(const Render& r)
{
    QList<QImage> frames;
    // Holds its breath and puffs up rounder and redder, until it bursts out in feathers.
    const double puffs[] = {1.0, 1.05, 1.1, 1.15, 1.2, 1.24};
    for (int i = 0; i < 6; ++i) {
        Pose pose;
        pose.puff = puffs[i];
        pose.beak = i == 0 ? Beak::Smile : Beak::Flat;
        pose.eyes = i >= 4 ? Eyes::Closed : Eyes::Open;
        pose.look = QPointF(0, -1);
        pose.blush = 1.0 + i * 0.35;
        pose.wingLeft = 14 + i * 5;
        pose.wingRight = 14 + i * 5;
        pose.tuft = i % 2 ? 4 : -4;
        frames << Draw(pose, r);
    }
    // The feathers it lost: burst outwards, then drift down to the ground.
    const QPointF fly[] = {{-38, -20}, {36, -26}, {-30, 10}, {40, 6}, {-6, -44}, {20, -40}};
    const double angles[] = {-60, 50, -110, 120, -10, 30};
    auto loose = [&](double spread, double fall, double turn) {
        QList<Feather> out;
        for (int k = 0; k < 6; ++k) {
            const QPointF at = QPointF(64, 78) + fly[k] * spread + QPointF(0, fall);
            out << Feather{QPointF(at.x(), std::min(at.y(), kGround - 4)), 6.5, angles[k] + turn * (k % 2 ? 1 : -1)};
        }
        return out;
    };
    {
        Pose burst;
        burst.squash = 0.9;
        burst.eyes = Eyes::Closed;
        burst.beak = Beak::Open;
        burst.wingLeft = 80;
        burst.wingRight = 80;
        burst.tuft = 12;
        burst.feathers = loose(1.0, 0, 0);
        frames << Draw(burst, r);
    }
    {
        Pose wide;
        wide.eyes = Eyes::Wide;
        wide.beak = Beak::Open;
        wide.hop = 4;
        wide.squash = 1.05;
        wide.wingLeft = 100;
        wide.wingRight = 100;
        wide.tuft = -10;
        wide.feathers = loose(1.15, 14, 30);
        frames << Draw(wide, r);
    }
    {
        Pose laugh;
        laugh.eyes = Eyes::Happy;
        laugh.beak = Beak::Grin;
        laugh.wingLeft = 40;
        laugh.wingRight = 40;
        laugh.tuft = 6;
        laugh.feathers = loose(1.25, 34, 70);
        frames << Draw(laugh, r);
    }
    {
        Pose done;
        done.look = QPointF(0, 2);
        done.feathers = loose(1.3, 60, 90);
        frames << Draw(done, r);
    }
    return frames;
}

QList<QImage> HokusFrames(const Render& r)
{
    QList<QImage> frames;
    // Crouches, flutters up and turns in a widening ring of sparkles, lands and holds a
    // heart up in the air.
    struct Key {
        double hop, wings, lean;
    };
    const Key keys[] = {{0, 20, 0},     {0, 40, 0},     {8, 150, 0},    {16, 60, -8},   {22, 150, 8},  {24, 70, -8},
                        {20, 150, 8},   {10, 110, 0},   {0, 150, 0},    {0, 160, 0},    {0, 130, 0},   {0, 20, 0}};
    const int n = static_cast<int>(std::size(keys));
    for (int i = 0; i < n; ++i) {
        Pose pose;
        pose.hop = keys[i].hop;
        pose.wingLeft = keys[i].wings;
        pose.wingRight = keys[i].wings;
        pose.lean = keys[i].lean;
        pose.squash = i == 1 ? 0.88 : (i == 8 ? 0.9 : 1.0);
        pose.dangle = pose.hop > 6;
        pose.tuft = -keys[i].lean * 1.5;
        pose.look = QPointF(0, -2.5);
        pose.beak = i >= 3 && i <= 7 ? Beak::Whistle : (i >= 8 ? Beak::Grin : Beak::Smile);
        pose.eyes = i == 1 ? Eyes::Closed : (i >= 8 ? Eyes::Happy : Eyes::Open);
        if (i >= 3 && i <= 8) {
            // Sparkles circle round Pim, the ring growing as it turns.
            const int k = i - 3;
            const double radius = 30 + k * 5;
            const QPointF c(64, 70 - pose.hop * 0.6);
            for (int s = 0; s < 7; ++s) {
                const double a = s * 2 * M_PI / 7 + k * 0.6;
                const QColor col = s % 3 == 0 ? kGold : (s % 3 == 1 ? QColor(150, 220, 255) : QColor(255, 170, 230));
                const Sparkle sparkle{c + QPointF(std::cos(a) * radius * 1.05, std::sin(a) * radius * 0.55),
                                      6.5 - std::abs(k - 2.5) * 0.8, col};
                (std::sin(a) < 0 ? pose.sparklesBehind : pose.sparkles) << sparkle;
            }
        }
        if (i >= 8)
            pose.heart = i == n - 1 ? 9 : 6 + (i - 8) * 3.5;
        if (i == n - 1) {
            pose.beak = Beak::Smile;
            pose.eyes = Eyes::Happy;
            pose.sparkles << Sparkle{QPointF(44, 14), 4, kGold} << Sparkle{QPointF(86, 26), 4, QColor(150, 220, 255)};
        }
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> EndingFrames(const Render& r)
{
    QList<QImage> frames;
    // Lifts a wing and waves with a hop in its step, keeping the wing up at the end.
    const double wing[] = {14, 70, 140, 165, 125, 165, 125, 165, 140, 150};
    const int n = static_cast<int>(std::size(wing));
    for (int i = 0; i < n; ++i) {
        Pose pose;
        pose.wingRight = wing[i];
        pose.wingLeft = i >= 2 && i < n - 1 ? 24 : 14;
        pose.lean = i >= 2 ? (wing[i] > 150 ? -5 : 3) : 0;
        pose.hop = i == 3 || i == 7 ? 3 : 0;
        pose.eyes = i >= 2 && i < n - 1 ? Eyes::Happy : Eyes::Open;
        pose.beak = i >= 2 ? Beak::Grin : Beak::Smile;
        pose.tuft = -pose.lean * 2;
        pose.look = QPointF(1, 0);
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> WalkFrames(Direction towards, const Render& r)
{
    const int n = 6;
    QList<QImage> frames;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double swing = std::sin(t * 2 * M_PI);
        Pose pose;
        if (towards == Direction::Up) {
            // Flutters upwards: a crouch, then wing beats that lift it off and set it down.
            const double hops[] = {0, 7, 15, 19, 15, 6};
            const double wings[] = {40, 160, 50, 160, 60, 140};
            pose.hop = hops[i];
            pose.wingLeft = wings[i];
            pose.wingRight = wings[i];
            pose.squash = i == 0 ? 0.92 : (wings[i] > 100 ? 1.05 : 0.97);
            pose.dangle = pose.hop > 6;
            pose.look = QPointF(0, -3);
            pose.tuft = wings[i] > 100 ? -8 : 8;
            pose.beak = i == 0 ? Beak::Smile : Beak::Whistle;
            frames << Draw(pose, r);
            continue;
        }
        // Waddles: the feet trade places, the body rocks from one to the other.
        pose.stepPhase = swing;
        pose.hop = std::abs(swing) * 2.0;
        pose.wingLeft = 20 + 10 * std::max(0.0, swing);
        pose.wingRight = 20 + 10 * std::max(0.0, -swing);
        pose.tuft = -7 * swing;
        switch (towards) {
        case Direction::Right:
        case Direction::Left: {
            const double side = towards == Direction::Right ? 1 : -1;
            pose.facing = side * 0.8;
            pose.lean = side * 6 + 3 * swing;
            pose.look = QPointF(side * 2, 0);
            pose.tuft -= side * 6;
            break;
        }
        case Direction::Down:
            pose.lean = 5 * swing;
            pose.look = QPointF(0, 2.5);
            pose.wingLeft += 16; // out for balance
            pose.wingRight += 16;
            pose.beak = Beak::Flat; // minding its step
            break;
        case Direction::Up:
            break;
        }
        if (i == 0)
            pose.beak = Beak::Smile;
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> GestureFrames(Direction towards, const Render& r)
{
    // Plain, wing rising, pointing, pointing with a lean and wide eyes, wing lowering.
    const double raise[] = {0, 0.5, 1.0, 1.0, 0.45};
    QList<QImage> frames;
    for (int i = 0; i < 5; ++i) {
        const double k = raise[i];
        Pose pose;
        pose.x = towards == Direction::Right ? 54 : (towards == Direction::Left ? 74 : 64);
        const bool emphasis = i == 3;
        const bool pointing = k > 0.9;
        double wing = 14;
        switch (towards) {
        case Direction::Right:
        case Direction::Left: {
            const double side = towards == Direction::Right ? 1 : -1;
            wing = 14 + k * 80; // level with the shoulder
            pose.look = QPointF(side * 3, -0.5) * k;
            pose.facing = side * 0.4 * k;
            pose.lean = side * 5 * k * (emphasis ? 1.6 : 1.0);
            break;
        }
        case Direction::Up:
            wing = 14 + k * 152; // straight up
            pose.look = QPointF(0.5, -3) * k;
            pose.squash = 1.0 + 0.05 * k;
            pose.hop = emphasis ? 3 : 0;
            break;
        case Direction::Down:
            wing = 14 + k * 34; // down and out, bent over it
            pose.look = QPointF(2, 3.5) * k;
            pose.lean = 11 * k;
            pose.squash = 1.0 - 0.06 * k;
            break;
        }
        if (towards == Direction::Left) {
            pose.wingLeft = wing;
            pose.pointLeft = pointing;
        } else {
            pose.wingRight = wing;
            pose.pointRight = pointing;
        }
        pose.beak = emphasis ? Beak::Grin : (pointing ? Beak::Open : Beak::Smile);
        pose.eyes = emphasis ? Eyes::Wide : Eyes::Open;
        pose.tuft = pose.lean * 1.4;
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> IdleBlinkFrames(const Render& r)
{
    // Looks left, blinks, looks right with a twitch of the tuft, blinks, back to the front.
    const struct {
        QPointF look;
        Eyes eyes;
        double tuft;
    } keys[] = {{{0, 0}, Eyes::Open, 0},       {{-3, 0}, Eyes::Open, 6},    {{-3, 0}, Eyes::Closed, 6},
                {{-3, 0}, Eyes::Open, 4},      {{3, -1}, Eyes::Open, -8},   {{3, -1}, Eyes::Closed, -6},
                {{0, 0}, Eyes::Closed, 0}};
    QList<QImage> frames;
    for (const auto& key : keys) {
        Pose pose;
        pose.look = key.look;
        pose.eyes = key.eyes;
        pose.tuft = key.tuft;
        pose.facing = key.look.x() / 10;
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> IdleStretchFrames(const Render& r)
{
    // Wings go up, the body stretches tall with a wide yawn, ruffles, and settles happily.
    const double wings[] = {14, 70, 140, 168, 168, 90, 20};
    const double stretch[] = {1.0, 1.04, 1.1, 1.14, 1.12, 1.0, 0.94};
    QList<QImage> frames;
    for (int i = 0; i < 7; ++i) {
        Pose pose;
        pose.wingLeft = wings[i];
        pose.wingRight = wings[i];
        pose.squash = stretch[i];
        pose.puff = i == 5 ? 1.06 : 1.0;
        pose.eyes = i >= 2 && i <= 4 ? Eyes::Closed : (i == 6 ? Eyes::Happy : Eyes::Open);
        pose.beak = i >= 2 && i <= 4 ? Beak::Grin : (i == 6 ? Beak::Smile : Beak::Flat);
        pose.tuft = i >= 2 && i <= 4 ? 0 : (i % 2 ? 8 : -8);
        frames << Draw(pose, r);
    }
    return frames;
}

QList<QImage> IdleSwayFrames(const Render& r)
{
    // Whistles a little tune: rocks side to side, notes rising from the beak.
    const int n = 8;
    QList<QImage> frames;
    for (int i = 0; i < n; ++i) {
        const double s = std::sin(static_cast<double>(i) / n * 2 * M_PI);
        Pose pose;
        pose.lean = 6 * s;
        pose.tuft = -14 * s;
        pose.eyes = Eyes::Happy;
        pose.beak = i % 2 ? Beak::Whistle : Beak::Smile;
        pose.wingLeft = 22 - 8 * s;
        pose.wingRight = 22 + 8 * s;
        pose.stepPhase = s * 0.5;
        // Two notes on their way up, one born every half cycle.
        for (int k = 0; k < 2; ++k) {
            const double age = std::fmod(i / 4.0 + k * 0.5, 1.0);
            const double side = (i / 4 + k) % 2 ? 1 : -1;
            pose.notes << Note{QPointF(64 + side * (38 + age * 10) - 4, 64 - age * 46), 7 + age * 3, side * 12 * age};
        }
        frames << Draw(pose, r);
    }
    return frames;
}

} // namespace pim
