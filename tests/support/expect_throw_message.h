#pragma once
// EXPECT_THROW_MESSAGE(statement, Type, message): the statement raises an
// exception of Type (or derived from it) whose what() is exactly `message`.
// Checks type and text together, in place of a hand-written try/catch.

#include <gtest/gtest.h>

#include <string>

#define EXPECT_THROW_MESSAGE(statement, Type, message)                     \
  do {                                                                     \
    bool tabwerk_thrown_ = false;                                          \
    try {                                                                  \
      statement;                                                           \
    } catch (const Type& tabwerk_error_) {                                 \
      tabwerk_thrown_ = true;                                              \
      EXPECT_EQ(std::string(tabwerk_error_.what()), std::string(message))  \
          << "raised by: " #statement;                                     \
    }                                                                      \
    if (!tabwerk_thrown_) ADD_FAILURE() << #statement " raised no " #Type; \
  } while (false)
