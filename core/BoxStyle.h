#pragma once

// Modal message boxes by their classic style numbers. Texts are shown as plain text, never as
// markup.
enum class BoxStyle {
    Stop = 16,             // stop icon and OK
    Warning = 48,          // warning icon and OK
    Information = 64,      // information icon and OK
    StopRetryCancel = 21,  // stop icon with Retry and Cancel
};

// The button that closed a box.
enum class MsgAnswer { Ok, Retry, Cancel };
