/*
 * Pairs connection and logon values with the exact command line, the masked display copy and the
 * split arguments they must lead to. A test passes conn and logon of each row to sap_command with
 * kSapshcut as the program, compares the result with cmd and shown, then splits the line and
 * compares it with the program name followed by args. cmd and args describe the same line before
 * and after splitting, so a change to one nearly always needs the matching change to the other.
 * The list is built anew on each call, so callers share no state.
 */
#pragma once
// Command lines of connects and the arguments the started program must receive; shared by
// the splitting test and the Windows test that really starts a program with them.
#include "launch/sap_command.h"

#include <QList>
#include <QStringList>

namespace kelmarin::test {

struct SapCommandCase {
  const char* what;
  SapCommandTarget conn;
  SapCommandLogon logon;
  QString cmd;
  // A filled shown also tells the splitting test that the last argument is the password, which it
  // then replaces by -pw=*****. So -pw must stay last in such a row, and a row with a password in
  // cmd must fill this field.
  QString shown;     // empty: equal to cmd
  QStringList args;  // what the program receives after its own name
};

// The blanks in this path make the program name depend on its quotes: unquoted, it would end at
// the first blank, after "Program".
inline const QString kSapshcut = QStringLiteral("C:\\Program Files (x86)\\SAP\\FrontEnd\\SAPgui\\sapshcut.exe");

inline QList<SapCommandCase> sap_command_cases() {
  const QString exe = QStringLiteral("\"") + kSapshcut + QStringLiteral("\"");
  // In the row with trailing backslashes, the user value ends in two, is written with four before
  // the closing quote and splits back to two; the inner backslash of a\b stays single. Empty
  // values leave out their option, but an own connection keeps -guiparm even when it is empty.
  return {
      {"landscape connection, automatic logon keeps the password out",
       {"PRD", false, {}, "ERP Production"},
       {"100", "JDOE", "EN", "auto", "secret"},
       exe + R"( -system="PRD" -sysname="ERP Production" -client="100" -user="JDOE" -language="EN")",
       {},
       {"-system=PRD", "-sysname=ERP Production", "-client=100", "-user=JDOE", "-language=EN"}},
      {"own connection with the password on the command line",
       {"QAS", true, "/H/gw/S/3299/H/host/S/3200", "ignored"},
       {"200", "U1", {}, "cmdline", "p w\\d"},
       exe + R"( -system="QAS" -guiparm="/H/gw/S/3299/H/host/S/3200" -client="200" -user="U1" -pw="p w\d")",
       exe + R"( -system="QAS" -guiparm="/H/gw/S/3299/H/host/S/3200" -client="200" -user="U1" -pw="*****")",
       {"-system=QAS", "-guiparm=/H/gw/S/3299/H/host/S/3200", "-client=200", "-user=U1", "-pw=p w\\d"}},
      {"own connection with an empty connection string, manual logon",
       {{}, true, {}, {}},
       {{}, {}, {}, "manual", "secret"},
       exe + R"( -guiparm="")",
       {},
       {"-guiparm="}},
      {"landscape connection without name or system id",
       {{}, false, {}, {}},
       {{}, "JDOE", {}, "auto", {}},
       exe + R"( -user="JDOE")",
       {},
       {"-user=JDOE"}},
      {"values ending in backslashes keep the options after them apart",
       {"S\\", false, {}, "Folder\\"},
       {"100", "DOMAIN\\\\", "\\", "cmdline", "pw\\"},
       exe + R"( -system="S\\" -sysname="Folder\\" -client="100" -user="DOMAIN\\\\" -language="\\" -pw="pw\\")",
       exe + R"( -system="S\\" -sysname="Folder\\" -client="100" -user="DOMAIN\\\\" -language="\\" -pw="*****")",
       {"-system=S\\", "-sysname=Folder\\", "-client=100", "-user=DOMAIN\\\\", "-language=\\", "-pw=pw\\"}},
      {"quotes and NUL characters are dropped, blanks and inner backslashes kept",
       {"P\"RD", false, {}, QStringLiteral("a\\b \"c\" d") + QChar(0)},
       {" 100 ", QStringLiteral("J\"DO") + QChar(0) + QStringLiteral("E"), "EN", "cmdline", "\\\\srv x"},
       exe + R"( -system="PRD" -sysname="a\b c d" -client=" 100 " -user="JDOE" -language="EN" -pw="\\srv x")",
       exe + R"( -system="PRD" -sysname="a\b c d" -client=" 100 " -user="JDOE" -language="EN" -pw="*****")",
       {"-system=PRD", "-sysname=a\\b c d", "-client= 100 ", "-user=JDOE", "-language=EN", "-pw=\\\\srv x"}},
      {"non-ASCII text passes unchanged",
       {QString::fromUtf8("ÜRT"), false, {}, QString::fromUtf8("Üretim çğış ß € 😀")},
       {"100", QString::fromUtf8("KULLANICI_İ"), "TR", "cmdline", QString::fromUtf8("şifre€")},
       exe +
           QString::fromUtf8(
               R"( -system="ÜRT" -sysname="Üretim çğış ß € 😀" -client="100" -user="KULLANICI_İ" -language="TR" -pw="şifre€")"),
       exe +
           QString::fromUtf8(
               R"( -system="ÜRT" -sysname="Üretim çğış ß € 😀" -client="100" -user="KULLANICI_İ" -language="TR" -pw="*****")"),
       {QString::fromUtf8("-system=ÜRT"), QString::fromUtf8("-sysname=Üretim çğış ß € 😀"), "-client=100",
        QString::fromUtf8("-user=KULLANICI_İ"), "-language=TR", QString::fromUtf8("-pw=şifre€")}},
      {"command-line logon with an empty password adds nothing",
       {"SNC", false, {}, "Secure"},
       {{}, {}, {}, "cmdline", {}},
       exe + R"( -system="SNC" -sysname="Secure")",
       {},
       {"-system=SNC", "-sysname=Secure"}},
  };
}

}  // namespace kelmarin::test
