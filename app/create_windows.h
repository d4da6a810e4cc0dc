#pragma once

struct App;

// Creates every window of the program once, in the fixed order, main window first:
// later windows rely on it having set start_dir, its size and row_count.
void create_windows(App& app);
// Binds the windows to the link of the connection window and to each other.
void connect_windows(App& app);
// Shows the main window and the diary beside it, as the program starts.
void show_start_windows(App& app);
