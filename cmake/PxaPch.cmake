# Precompiled headers: the Qt headers that nearly every file reads, parsed once per build tree.
# Two hosts make them, pxaplatform (Qt Core) and pxagui (the widgets); every other target of ours
# reuses one. A target may reuse only a header made under definitions it also has (clang refuses
# one made with a definition the target lacks; extra ones are fine), so a host is always a
# library the reusing target links.
set(PXA_PCH_CORE
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QObject> <QPointer> <QProcess> <QString> <QStringList> <QTemporaryDir> <QTimer> <QVariant>
  <functional> <memory> <optional>)
set(PXA_PCH_GUI ${PXA_PCH_CORE}
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QKeyEvent> <QLabel>
  <QLineEdit> <QMenu> <QPushButton> <QTableView> <QVBoxLayout> <QWidget>)

# pxa_reuse_pch(target core|gui)
function(pxa_reuse_pch target kind)
  if(kind STREQUAL "gui")
    target_precompile_headers(${target} REUSE_FROM pxagui)
  else()
    target_precompile_headers(${target} REUSE_FROM pxaplatform)
  endif()
endfunction()
