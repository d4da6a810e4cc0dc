#pragma once
#include "core/page_def.h"

// The generator's own protection: the stator protection (ANSI 50S) with the generator
// counts of its busbar and subnet, the engine-failure, line-break and governor-motor
// alarms; on "2/2" the field failure (ANSI 40) with its two sets and the rated apparent
// power. The page keeps its laid-out size.
class TConsumerForm : public TablePage {
    Q_OBJECT
public:
    explicit TConsumerForm(App& app);
};
