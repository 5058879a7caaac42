/*
 * Maps one key press to one decision without touching the editor, so the caller must fill in the
 * context and perform the action. Presses outside the editor window, in a text field or with a
 * command modifier are passed on before any key is looked at.
 */
#include "app/Keys.h"

namespace velmo {

KeyDecision decideKey(const KeyPress& press, const KeyContext& context) {
    const KeyDecision passOn;
    if (!context.editorWindow || context.textField || press.command) return passOn;
    const double step = press.shift ? 10 : 1;
    auto consume = [](KeyAction action, Vec2 offset = {}) { return KeyDecision{action, offset, true}; };
    switch (press.key) {
    case Key::enter:
        return context.tool == Tool::polygon || context.tool == Tool::mask ? consume(KeyAction::finishPath)
                                                                           : passOn;
    case Key::space:
        if (!context.projecting) return passOn;
        // A held Space is swallowed without an action, so the blackout does not flip with each
        // repeat.
        return consume(press.repeat ? KeyAction::none : KeyAction::toggleBlackout);
    case Key::erase:
        if (context.playing) return passOn;
        // With a drawing tool active, Delete never removes a surface: it drops a draft point or
        // does nothing, yet is consumed.
        if (context.tool != Tool::select)
            return consume(context.draft ? KeyAction::dropDraftPoint : KeyAction::none);
        return consume(KeyAction::remove);
    case Key::escape:
        return consume(KeyAction::cancel);
    case Key::left:
        return consume(KeyAction::nudge, {-step, 0});
    case Key::right:
        return consume(KeyAction::nudge, {step, 0});
    case Key::down:
        return consume(KeyAction::nudge, {0, step});
    case Key::up:
        return consume(KeyAction::nudge, {0, -step});
    case Key::other:
        return passOn;
    }
    return passOn;
}

} // namespace velmo
