// Keeps the UI library non-empty while its folders fill up.
namespace korvane_ui_placeholder {}
