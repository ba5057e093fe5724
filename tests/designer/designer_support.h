// SPDX-License-Identifier: MIT
#pragma once

// Shared by the plugin tests: a form with all four controls, every setting away from its
// default, as Designer saves it.

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace designer_test {

// This is the form text the loader test reads. Enum settings appear in two ways: as scoped names
// in enum elements, or as plain numbers (Style, Aligment). Colors are stored as UInt. The button
// and the label sit inside the bubble's widget element, which makes them its children when loaded.
// BubbleBtn1Caption and MoveOnlyDesktop are absent, so the loader test expects the control
// defaults for them.
inline const char* const kForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Form</class>
 <widget class="QWidget" name="Form">
  <property name="geometry"><rect><x>0</x><y>0</y><width>400</width><height>300</height></rect></property>
  <widget class="HelpAssistent" name="HelpAssistent1">
   <property name="geometry"><rect><x>8</x><y>8</y><width>32</width><height>32</height></rect></property>
   <property name="AssistTitle"><string>Guide</string></property>
   <property name="BubbleButtons"><enum>VelmoraHintbox::meTree</enum></property>
   <property name="AssistOpenAnimation"><enum>VelmoraHintbox::anTray</enum></property>
   <property name="BubbleBackColor"><UInt>255</UInt></property>
   <property name="BubbleFocusColor"><UInt>2147483656</UInt></property>
   <property name="AssistCloseSleep"><double>2.500000000000000</double></property>
   <property name="MoveAnimation"><bool>false</bool></property>
   <property name="BubbleAnimationSteps"><number>7</number></property>
   <property name="BubbleBtn2Caption"><string>Nope</string></property>
  </widget>
  <widget class="HelpBubble" name="Bubble">
   <property name="geometry"><rect><x>50</x><y>8</y><width>300</width><height>200</height></rect></property>
   <property name="BackColor"><UInt>16777215</UInt></property>
   <property name="Style"><number>3</number></property>
   <property name="Radius"><number>200</number></property>
   <widget class="HelpButton" name="HelpButton1">
    <property name="geometry"><rect><x>10</x><y>150</y><width>100</width><height>22</height></rect></property>
    <property name="Caption"><string>|Go on</string></property>
    <property name="Aligment"><number>1</number></property>
    <property name="ButtonColor"><UInt>65280</UInt></property>
   </widget>
   <widget class="HelpLabel" name="HelpLabel1">
    <property name="geometry"><rect><x>10</x><y>10</y><width>200</width><height>40</height></rect></property>
    <property name="Caption"><string>Read more</string></property>
    <property name="Style"><number>2</number></property>
    <property name="FontColor"><UInt>16711680</UInt></property>
   </widget>
  </widget>
 </widget>
 <resources/>
 <connections/>
</ui>
)";

// Runs action on the next modal dialog that opens (polling, since the dialog's own loop runs
// the timers), then stops looking.
inline void OnNextModal(std::function<void(QWidget*)> action)
{
    // The timer has no parent and is freed only through deleteLater once a modal widget appears.
    // Until then it keeps polling every 20 ms.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // Both the timer pointer and a copy of action are captured by value, so the lambda does not
    // depend on this function's frame after it returns.
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // activeModalWidget() is null while no modal widget is open, so the tick does nothing and
        // waits for the next one.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Polling stops before action runs, so an action that opens another modal or spins an
            // event loop does not fire again. deleteLater defers deletion to the event loop, so
            // the lambda, which is owned by the timer's connection, is not destroyed while it is
            // still running.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    // Ticks are delivered only while an event loop runs, for example the modal dialog's own loop.
    timer->start();
}

} // namespace designer_test
