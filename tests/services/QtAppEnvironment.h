// The services tests' application: the plain one, without a theme.
#ifndef QT_APP_ENVIRONMENT_H
#define QT_APP_ENVIRONMENT_H

#include "../TestApp.h"

static ::testing::Environment* const qtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestApp("services_test"));

#endif
