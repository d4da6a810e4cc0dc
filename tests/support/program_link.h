#pragma once

class ControllerSimulator;
class QComboBox;
struct TestApp;

// The whole program (every window made by create_windows) on a controller simulator: the
// start directory becomes the program's, its settings send "COM 1" to the simulator's
// line, and the connection window chooses the variant (0: 192 parameters) and that port
// as the user chooses them.
void link_program_to(TestApp& t, const ControllerSimulator& sim, int variant = 0);

// Ends it: the link closes before the line goes, then every window.
void end_program(TestApp& t);

// A choice of a drop-down list as the user makes it: the item, then its signals.
void choose_item(QComboBox* box, int index);
