#pragma once

// The layouts name Tahoma, Arial and Comic Sans MS. Where they are missing, free fonts
// with close metrics stand in, so texts keep their widths at the laid-out positions.
void register_layout_fonts();
