<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="props" tilewidth="64" tileheight="96" tilecount="3" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0">
  <image source="props/crate.png" width="48" height="48"/>
 </tile>
 <tile id="3">
  <properties>
   <property name="prototype" value="tree"/>
  </properties>
  <image source="props/tree.png" width="64" height="96"/>
 </tile>
 <tile id="7" x="16" y="0" width="16" height="32">
  <image source="props/strip.png" width="64" height="32"/>
 </tile>
</tileset>
