// SPDX-License-Identifier: MIT
#pragma once

// The library's own way to the state of its public controls. Each control declares its
// Private class in its private section and befriends VelmoraHintbox::PrivateOf, so hosts
// cannot name the state while the library's helpers, tools and tests reach it here.

namespace VelmoraHintbox {

template <class Control>
struct PrivateOf {
    using Type = typename Control::Private;
    static Type* Of(Control* control) { return control->d.get(); }
    static const Type* Of(const Control* control) { return control->d.get(); }
};

} // namespace VelmoraHintbox

namespace hbctl {

// HelpButton::Private and so on, by a name the library may use.
template <class Control>
using PrivateType = typename VelmoraHintbox::PrivateOf<Control>::Type;

template <class Control>
PrivateType<Control>* DataOf(Control* control)
{
    return VelmoraHintbox::PrivateOf<Control>::Of(control);
}

} // namespace hbctl
